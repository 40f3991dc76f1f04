// Running the command-line tool from the tests: its output and status, the shipped samples, and
// temporary folders.
#pragma once

#include <filesystem>
#include <string>

namespace cli_test {

struct Result {
    int status = -1;     // the exit status; -1 when the program did not exit by itself
    std::string output;  // standard output and standard error together
};

// Runs `program` with `arguments` (a shell command line tail) and collects what it says.
Result RunProgram(const std::string& program, const std::string& arguments);
// The same for the tool as built.
Result RunOmbrina(const std::string& arguments);

// A shipped sample photograph, quoted for the shell.
std::string Sample(const char* name);

// A small fisheye-like photograph of 240 × 180: a bright disc (by default of radius 85 around
// (120, 89) from the top left) on black, with a ramp inside that `seed` varies. False when it
// cannot be written.
bool WriteDiscPhotograph(const std::string& path, int seed, int centerX = 120, int centerYFromTop = 89, int radius = 85);

struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

}  // namespace cli_test
