// The viewer program as a person starts it, on a machine without a display as well.
#include "viewer_options.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct ProgramRun {
    int status = -1;  // exit code; -1 when the program died of a signal
    std::string output;
};

// Runs the viewer with no display of any kind, standard output and error together.
ProgramRun RunViewerWithoutDisplay(const std::string& arguments) {
    // The status stays -1 when popen fails, and no case expects -1, so a viewer that could not be
    // started fails every case's status check.
    ProgramRun run;
    // `env -u` removes the display variables and any forced platform, so the viewer finds no
    // display at all. `2>&1` sends error messages into the same pipe, so one search covers both
    // streams.
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(OMBRINA_VIEWER) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    // pclose returns a wait status rather than an exit code. WIFEXITED tells a normal exit from
    // death by a signal, and only a normal exit yields a real code.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST(ViewerCommandLine, AnswersWithoutADisplay) {
    struct Case { const char* arguments; int status; const char* says; };
    // Help and version end with 0, and mistakes in the options end with 2. A sound command line
    // that names a panorama ends with 1 once it finds no display. `says` only has to appear
    // somewhere in the output.
    const Case cases[] = {
        {"--help", 0, "--size"},
        {"-h", 0, "[PANORAMA]"},
        {"--version", 0, "ombrina-viewer " OMBRINA_VERSION},
        {"-v", 0, OMBRINA_VERSION},
        {"--bogus", 2, "bogus"},
        {"--size 12x9000000 x.jpg", 2, "--size"},
        {"--quality blurry", 2, "--quality"},
        {"--turn fast", 2, "--turn"},
        {"a.jpg b.jpg", 2, "at most one"},
        {"some.jpg", 1, "no display"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunViewerWithoutDisplay(c.arguments);
        // Both checks print the arguments and the whole output, so a failing case shows what the
        // viewer said.
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

TEST(ViewerCommandLine, ReadsTheOptionsItIsGiven) {
    ViewerOptions options;
    QString message;
    // `-30` follows `--turn`, so it must be read as that option's value and not as an option of
    // its own.
    ASSERT_EQ(ParseViewerOptions({"ombrina-viewer", "--size", "640x480", "--turn", "-30", "--quality", "sharp",
                                  "--report-fps", "pano.jpg"},
                                 options, message),
              OptionsOutcome::kRun)
        << message.toStdString();
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 480);
    ASSERT_TRUE(options.turn.has_value());
    EXPECT_EQ(*options.turn, -30);
    EXPECT_EQ(options.quality, "sharp");
    EXPECT_TRUE(options.reportFrameRate);
    EXPECT_EQ(options.panorama, "pano.jpg");
}

}  // namespace
