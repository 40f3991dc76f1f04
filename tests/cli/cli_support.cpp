/*
 * Helpers for the command-line tests. They run a shell command and collect its combined output and
 * exit status, quote sample paths for that shell, and draw a synthetic photograph holding a
 * coloured disc. TempDir holds a fresh temporary folder that is removed, with everything in it,
 * when the object goes out of scope.
 */
#include "cli_support.h"

#include "picture/bitmap.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace cli_test {

Result RunProgram(const std::string& program, const std::string& arguments) {
    Result r;
    // The command runs through the shell, so callers quote paths that contain spaces; 2>&1 puts
    // standard error into the collected output.
    const std::string command = program + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    // The status is -1 when the child did not exit normally, for example when it was ended by a
    // signal.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

Result RunOmbrina(const std::string& arguments) { return RunProgram(OMBRINA_CLI, arguments); }

std::string Sample(const char* name) { return "'" + std::string(OMBRINA_BIN_DIR) + "/サンプル素材/サンプル画像/" + name + "'"; }

bool WriteDiscPhotograph(const std::string& path, int seed, int centerX, int centerYFromTop, int radius) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || !picture->Create(240, 180)) return false;
    for (int y = 0; y < 180; ++y) {
        std::uint8_t* row = picture->GetRows()[y];
        for (int x = 0; x < 240; ++x) {
            const int dx = x - centerX, dy = (179 - y) - centerYFromTop;
            // The test is a strict <, so points exactly on the radius count as outside. Outside
            // pixels are all 5; inside pixels ramp by column and row, with blue set by the seed
            // (seed 1 gives 57).
            const bool inside = dx * dx + dy * dy < radius * radius;
            row[3 * x] = static_cast<std::uint8_t>(inside ? 60 + x / 2 : 5);
            row[3 * x + 1] = static_cast<std::uint8_t>(inside ? 40 + y : 5);
            row[3 * x + 2] = static_cast<std::uint8_t>(inside ? (seed * 37) % 200 + 20 : 5);
        }
    }
    picture->SetFileName(path.c_str());
    return picture->Save() == 0;
}

TempDir::TempDir() {
    char pattern[] = "/tmp/ombrina-cli-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array.
    path = mkdtemp(pattern);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path, ignored);
}

}  // namespace cli_test
