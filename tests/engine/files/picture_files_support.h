// Helpers for the picture file tests: temporary folders, outside tools as oracles, PNM files, and
// synthetic pictures.
#pragma once

#include "picture/bitmap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace picture_files_test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// True when `tool` is found on the search path.
bool ToolAvailable(const char* tool);
// Runs a shell command; true when it exits with 0.
bool RunCommand(const std::string& command);
// Quotes a path for the shell.
std::string Quoted(const std::string& path);

// Runs `work` in a child process that may take at most `seconds`, so that a call which would block
// for ever (or be killed) fails a test instead of hanging it. `before` runs first in the child, for
// limits that must not touch the test process itself.
struct ChildResult {
    bool finished = false;  // false: killed when the time was up, or died of a signal
    int code = -1;          // the low byte of what `work` returned
};
ChildResult RunInChild(int seconds, const std::function<int()>& work, const std::function<void()>& before = {});

std::vector<std::uint8_t> ReadBytes(const std::string& path);
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A binary PNM picture (P5 grey or P6 colour, maxval 255), lines from the top, RGB order.
struct Pnm {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> pixels;
};
bool ReadPnm(const std::string& path, Pnm& pnm);
bool WritePpm(const std::string& path, const DibPicture& picture);

// Pixel at picture coordinates (x from the left, y from the top).
const std::uint8_t* PixelAt(const DibPicture& picture, int x, int y);
std::uint8_t* PixelAt(DibPicture& picture, int x, int y);

// Number of pixels whose blue, green and red differ from the PNM (colour or grey); -1 when the sizes
// differ.
long long CountDifferences(const DibPicture& picture, const Pnm& pnm);
// Number of pixels whose first `bytes` bytes differ; -1 when sizes or formats differ.
long long CountDifferences(const DibPicture& a, const DibPicture& b, int bytes);

// A photograph-like picture: smooth gradients, a few hard edges and some noise.
void PaintPhotoLike(DibPicture& picture, unsigned seed);
// Every byte of every pixel (the fourth included) random.
void PaintRandom(DibPicture& picture, unsigned seed);

}  // namespace picture_files_test
