// Switches LC_NUMERIC to a locale with a decimal comma for the lifetime of the object, as Qt may
// do in the programs. The locale is compiled into a temporary folder with localedef, so the test
// does not depend on the locales installed on the machine; without localedef it reports why.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class CommaLocale {
public:
    CommaLocale() {
        namespace fs = std::filesystem;
        std::error_code ec;
        folder_ = fs::temp_directory_path(ec) / ("ombrina-comma-locale-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "xx_COMMA.UTF-8", ec);
        const fs::path source = folder_ / "comma.src";
        std::ofstream(source) << "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
                                 "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                                 "grouping 3\nEND LC_NUMERIC\n";
        const std::string command = "localedef -c -i '" + source.string() + "' -f UTF-8 '" +
                                    (folder_ / "xx_COMMA.UTF-8").string() + "' >/dev/null 2>&1";
        // localedef warns about the categories left out (exit status 1) but writes the locale.
        (void)std::system(command.c_str());
        ::setenv("LOCPATH", folder_.c_str(), 1);
        active_ = std::setlocale(LC_NUMERIC, "xx_COMMA.UTF-8") != nullptr;
        if (active_) {
            char probe[16];
            std::snprintf(probe, sizeof probe, "%.1f", 1.5);
            active_ = std::string(probe) == "1,5";
        }
    }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, "C");
        ::unsetenv("LOCPATH");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    bool active() const { return active_; }

private:
    std::filesystem::path folder_;
    bool active_ = false;
};
