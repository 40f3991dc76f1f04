#include "cli_support.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace cli_test {

Result RunProgram(const std::string& program, const std::string& arguments) {
    Result r;
    const std::string command = program + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

Result RunOmbrina(const std::string& arguments) { return RunProgram(OMBRINA_CLI, arguments); }

std::string Sample(const char* name) { return "'" + std::string(OMBRINA_BIN_DIR) + "/サンプル素材/サンプル画像/" + name + "'"; }

TempDir::TempDir() {
    char pattern[] = "/tmp/ombrina-cli-XXXXXX";
    path = mkdtemp(pattern);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace cli_test
