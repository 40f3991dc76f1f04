// The command-line tool and the files around it: pipes where files are expected, the permissions of
// what it writes, and what an interrupted conversion leaves behind.
#include "cli_support.h"
#include "picture/bitmap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace cli_test;

// A program that would wait for ever is ended after this long; its status then tells.
const std::string kTimeLimit = "timeout -s KILL 20 ";

std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(OmbrinaCliFiles, PipesWhereFilesBelongAreRefusedWithoutWaiting) {
    // The tool looks for lens files beside itself, so a copy of it goes into a folder with a pipe
    // named like a lens file among two real ones.
    TempDir dir;
    const std::string program = dir / "ombrina";
    fs::copy_file(OMBRINA_CLI, program);
    for (const char* name : {"standard.ivl", "standard.ini", "round-360.ivl", "round-360.ini"})
        fs::copy_file(fs::path(OMBRINA_BIN_DIR) / name, dir.path / name);
    for (const char* name : {"pipe.ivl", "pipe.jpg", "zz-pipe.ivl"}) ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);

    struct Case { std::string arguments; bool succeeds; const char* message; };
    const std::string photo = Sample("標準レンズ.jpg");
    const Case cases[] = {
        {"lenses", true, "標準レンズ"},
        {"convert " + photo + " --lens 標準 --max-size 64 -o " + (dir / "out.bmp"), true, "out.bmp"},
        {"convert " + (dir / "pipe.jpg") + " --lens 標準 -o " + (dir / "out.jpg"), false, "not a regular file"},
        {"convert " + photo + " --lens 標準 --max-size 64 -o " + (dir / "pipe.jpg"), false, "not a regular file"},
        {"convert " + photo + " --lens " + (dir / "pipe.ivl") + " -o " + (dir / "out.jpg"), false, "pipe.ivl"},
        {"info " + (dir / "pipe.ivl"), false, "pipe.ivl"},
        {"view " + (dir / "pipe.jpg") + " -o " + (dir / "view.jpg"), false, "not a regular file"},
    };
    for (const Case& c : cases) {
        const Result r = RunProgram(kTimeLimit + program, c.arguments);
        EXPECT_EQ(r.status == 0, c.succeeds) << c.arguments << "\nstatus " << r.status << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << "\n" << r.output;
    }
    EXPECT_TRUE(fs::is_fifo(dir.path / "pipe.jpg"));
    EXPECT_FALSE(fs::exists(dir.path / "out.jpg"));
}

TEST(OmbrinaCliFiles, OutputsGetThePermissionsTheUmaskAllows) {
    TempDir dir;
    struct Case { const char* umask; const char* name; fs::perms expected; };
    for (const Case& c : {Case{"077", "private.jpg", fs::perms(0600)}, Case{"022", "shared.bmp", fs::perms(0644)},
                          Case{"002", "group.jpg", fs::perms(0664)}}) {
        const Result r = RunProgram(std::string("umask ") + c.umask + " && " + OMBRINA_CLI,
                                    "convert " + Sample("標準レンズ.jpg") + " --lens 標準 --max-size 64 -o " + (dir / c.name));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(fs::status(dir.path / c.name).permissions() & fs::perms::all, c.expected) << "umask " << c.umask;
    }
}

// Starts the tool without a shell, its output thrown away; the process id, or -1.
pid_t Start(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(OmbrinaCliFiles, AConversionEndedWhileWritingLeavesNoTemporaryFile) {
    // A large noisy photograph taken as it is (an ordinary lens): encoding its JPEG takes long
    // enough to be interrupted half-way.
    TempDir dir;
    const std::string photo = dir / "large.bmp";
    {
        auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
        ASSERT_EQ(picture->Create(6000, 4000), 1);
        std::uint32_t state = 12345;
        std::uint8_t* bits = picture->GetBits();
        for (std::size_t i = 0, n = picture->Stride() * 4000; i < n; ++i) {
            state = state * 1664525u + 1013904223u;
            bits[i] = static_cast<std::uint8_t>(state >> 24);
        }
        picture->SetFileName(photo.c_str());
        ASSERT_EQ(picture->Save(), 0);
    }
    // JPEG is written by the program itself, PNG by the codec plugin with its own copy of the code.
    for (const char* name : {"panorama.jpg", "panorama.png"}) {
        const fs::path out = dir.path / "out";
        fs::create_directory(out);
        const pid_t pid = Start({OMBRINA_CLI, "convert", photo, "--lens", "標準", "--quality", "100", "-o",
                                 (out / name).string()});
        ASSERT_GT(pid, 0);

        // As soon as the output's temporary file appears, the write is under way: end it there.
        bool seen = false;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid, &status, WNOHANG) == pid) break;  // ended before writing
            seen = !Listing(out).empty();
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (seen) {
            ::kill(pid, SIGTERM);
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        } else if (::waitpid(pid, &status, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(seen) << name << ": the conversion ended (status " << status << ") before its output was begun";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << name << ": status " << status;
        EXPECT_EQ(Listing(out), std::vector<std::string>{}) << name << ": left behind after SIGTERM";
    }
}

}  // namespace
