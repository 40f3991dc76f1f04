/*
 * Gives the picture file tests a temporary folder, shell access to outside tools, a forked child
 * with a time limit, raw and PNM file reading and writing, and painted test pictures. PixelAt
 * turns top-down coordinates into the bottom-up row table of a DibPicture. The PPM writer, both
 * difference counters and both painters go through PixelAt, so they share that orientation and the
 * blue, green, red byte order.
 */
#include "files/picture_files_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace picture_files_test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrina-files-XXXXXX").string();
    // mkdtemp fills in the X's in place. When it fails, path_ stays empty and the destructor
    // removes nothing.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// command -v exits with 0 only when the shell finds the tool, and its output is discarded.
bool ToolAvailable(const char* tool) { return RunCommand(std::string("command -v ") + tool + " >/dev/null 2>&1"); }

// std::system returns the raw wait status, which is 0 only for a normal exit with code 0.
bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Quoted(const std::string& path) {
    std::string out = "'";
    // Each single quote becomes '\'', which closes the quotes, adds an escaped quote and reopens
    // them, so a'b becomes 'a'\''b'.
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

ChildResult RunInChild(int seconds, const std::function<int()>& work, const std::function<void()>& before) {
    // Flushing first keeps output buffered before the fork from being written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return {};
    // The alarm is set before `before` runs, so its time counts too, and SIGALRM's default action
    // ends the child, which the parent then sees as not finished. _exit skips the copied exit
    // handlers and buffers, and only the low byte of work's result reaches the parent.
    if (child == 0) {
        ::alarm(static_cast<unsigned>(seconds));
        if (before) before();
        ::_exit(work() & 0xFF);
    }
    int status = 0;
    // The wait is retried when a signal interrupts it. Any other failure, like a failed fork,
    // returns the default result: not finished, code -1.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return {};
    }
    ChildResult result;
    result.finished = WIFEXITED(status);
    if (result.finished) result.code = WEXITSTATUS(status);
    return result;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

namespace {

// Reads the next header number of a PNM file, skipping white space and comments.
bool NextNumber(std::istream& in, int& value) {
    for (;;) {
        int c = in.peek();
        if (c == '#') {
            std::string ignored;
            std::getline(in, ignored);
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            in.get();
        } else {
            break;
        }
    }
    return static_cast<bool>(in >> value);
}

}  // namespace

bool ReadPnm(const std::string& path, Pnm& pnm) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    // Only binary files with 8-bit samples are read, so text PNM and maxval other than 255 give
    // false.
    if (magic != "P5" && magic != "P6") return false;
    int maxval = 0;
    if (!NextNumber(in, pnm.width) || !NextNumber(in, pnm.height) || !NextNumber(in, maxval) || maxval != 255)
        return false;
    in.get();  // the single white-space byte before the pixels
    pnm.channels = magic == "P6" ? 3 : 1;
    // The pixel count follows the header, so a 4 × 2 P6 picture needs 24 bytes, and a short read
    // makes the whole call false.
    pnm.pixels.resize(static_cast<std::size_t>(pnm.width) * pnm.height * pnm.channels);
    in.read(reinterpret_cast<char*>(pnm.pixels.data()), static_cast<std::streamsize>(pnm.pixels.size()));
    return static_cast<std::size_t>(in.gcount()) == pnm.pixels.size();
}

// Only the first three bytes of each pixel are written, turned from blue, green, red into red,
// green, blue, one line at a time from the top.
bool WritePpm(const std::string& path, const DibPicture& picture) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << picture.Width() << ' ' << picture.Height() << "\n255\n";
    std::vector<char> line(static_cast<std::size_t>(picture.Width()) * 3);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t* p = PixelAt(picture, x, y);
            line[3 * x] = static_cast<char>(p[2]);
            line[3 * x + 1] = static_cast<char>(p[1]);
            line[3 * x + 2] = static_cast<char>(p[0]);
        }
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
    return static_cast<bool>(out);
}

const std::uint8_t* PixelAt(const DibPicture& picture, int x, int y) {
    // Rows are stored bottom-up, so y counts from the top through Height - 1 - y. In a 10-line
    // picture, y = 0 is row 9.
    return picture.GetRows()[picture.Height() - 1 - y] + static_cast<std::size_t>(x) * picture.BytesPerPixel();
}

std::uint8_t* PixelAt(DibPicture& picture, int x, int y) {
    return picture.GetRows()[picture.Height() - 1 - y] + static_cast<std::size_t>(x) * picture.BytesPerPixel();
}

long long CountDifferences(const DibPicture& picture, const Pnm& pnm) {
    if (picture.Width() != pnm.width || picture.Height() != pnm.height) return -1;
    long long differences = 0;
    for (int y = 0; y < pnm.height; ++y)
        for (int x = 0; x < pnm.width; ++x) {
            const std::uint8_t* p = PixelAt(picture, x, y);
            const std::uint8_t* q = &pnm.pixels[(static_cast<std::size_t>(y) * pnm.width + x) * pnm.channels];
            const std::uint8_t r = q[0], g = pnm.channels == 3 ? q[1] : q[0], b = pnm.channels == 3 ? q[2] : q[0];
            if (p[0] != b || p[1] != g || p[2] != r) ++differences;
        }
    return differences;
}

long long CountDifferences(const DibPicture& a, const DibPicture& b, int bytes) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || bytes > a.BytesPerPixel() || bytes > b.BytesPerPixel())
        return -1;
    long long differences = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int c = 0; c < bytes; ++c)
                if (PixelAt(a, x, y)[c] != PixelAt(b, x, y)[c]) {
                    ++differences;
                    // Counting stops at a pixel's first differing byte, so each pixel counts at
                    // most once.
                    break;
                }
    return differences;
}

void PaintPhotoLike(DibPicture& picture, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    const int w = picture.Width(), h = picture.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Red ramps across, green ramps down, and blue runs along the diagonal. For example,
            // at x = 48 of 97 columns, red is 255 * 48 / 97 = 126.
            int r = 255 * x / w, g = 255 * y / h, b = 128 + (x - y) * 64 / (w + h);
            if ((x / 17 + y / 11) % 5 == 0) r = 255 - r;             // hard edges
            if (x > w / 3 && x < w / 2 && y > h / 4) g = 30, b = 220;  // a flat block
            std::uint8_t* p = PixelAt(picture, x, y);
            // Noise of up to 6 either way is added and clamped to 0..255. It comes from a seeded
            // generator, so the same seed and size give the same picture.
            p[0] = static_cast<std::uint8_t>(std::clamp(b + noise(rng), 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(g + noise(rng), 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(r + noise(rng), 0, 255));
        }
}

void PaintRandom(DibPicture& picture, unsigned seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            for (int c = 0; c < picture.BytesPerPixel(); ++c) PixelAt(picture, x, y)[c] = static_cast<std::uint8_t>(rng());
}

}  // namespace picture_files_test
