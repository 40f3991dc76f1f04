// Files as the programs read and replace them: what permissions new files get, what a signal leaves
// behind, and names that stand for pipes or devices rather than files.
#include "error_codes.h"
#include "file.h"
#include "ini_file.h"
#include "replacing_file.h"
#include "temporary_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        char pattern[] = "/tmp/ombrina-replacing-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
}

// How a child process ended: its exit code, or the signal that ended it; -1 for neither.
struct Ending {
    int exitCode = -1;
    int signal = -1;
};

// Runs `work` in a child that is ended with SIGKILL after `seconds`, so that a call which would block
// for ever fails the test instead of hanging it.
Ending RunInChild(int seconds, const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        // An alarm ending the child would look like a signal the test expects; SIGKILL does not.
        std::signal(SIGALRM, [](int) { ::kill(::getpid(), SIGKILL); });
        ::alarm(static_cast<unsigned>(seconds));
        ::_exit(work() & 0xFF);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return {};
    Ending ending;
    if (WIFEXITED(status)) ending.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
    return ending;
}

TEST(ReplacingFile, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
    TempDir dir;
    struct Case { mode_t umask; unsigned expected; };
    for (const Case& c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}, Case{027, 0640}}) {
        const fs::path fresh = dir.path / ("fresh-" + std::to_string(c.umask));
        const mode_t previous = ::umask(c.umask);
        const int err = WriteFileAtomically(fresh.c_str(), "new", 3);
        ::umask(previous);
        ASSERT_EQ(err, 0);
        EXPECT_EQ(ModeOf(fresh), c.expected) << "umask " << std::oct << c.umask;
    }
    // Replacing keeps the old file's mode, whatever the umask says.
    const fs::path kept = dir.path / "kept";
    ASSERT_EQ(WriteFileAtomically(kept.c_str(), "old", 3), 0);
    for (unsigned mode : {0600u, 0664u, 0444u}) {
        ASSERT_EQ(::chmod(kept.c_str(), mode), 0);
        const mode_t previous = ::umask(077);
        const int err = WriteFileAtomically(kept.c_str(), "newer", 5);
        ::umask(previous);
        ASSERT_EQ(err, 0);
        EXPECT_EQ(ModeOf(kept), mode);
        EXPECT_EQ(ReadText(kept), "newer");
    }
}

TEST(ReplacingFile, ASignalRemovesTheFileBeingWrittenAndEndsAsTheSignalWould) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        const fs::path target = dir.path / "panorama.jpg";
        ASSERT_EQ(WriteFileAtomically(target.c_str(), "old", 3), 0);
        const Ending ending = RunInChild(20, [&] {
            RemoveTemporaryFilesOnSignals();
            // Two writes at once, as the batch converter's threads make them.
            ReplacingFile first, second;
            if (first.Create(target.c_str()) != 0 || first.Write("half", 4) != 0) return 10;
            if (second.Create((dir.path / "other.bmp").c_str()) != 0) return 11;
            ::raise(signal);
            return 12;  // not reached when the signal ends the program
        });
        EXPECT_EQ(ending.signal, signal) << "exit code " << ending.exitCode;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"panorama.jpg"}) << "signal " << signal;
        EXPECT_EQ(ReadText(target), "old");
    }
}

// The temporary file shows in its folder before the call creating it returns: a signal arriving
// then, on the writing thread or another, must still find and remove it.
TEST(ReplacingFile, ASignalWhileTheFileIsBeingCreatedStillRemovesIt) {
    for (bool fromAnotherThread : {false, true}) {
        TempDir dir;
        const fs::path temporary = dir.path / "panorama.jpg.ABCDEF";
        const Ending ending = RunInChild(20, [&] {
            RemoveTemporaryFilesOnSignals();
            TemporaryFileEntry entry;
            entry.Reserve(temporary.c_str());
            entry.BeginCreating();
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (fd < 0) return 10;
            std::thread signaller;
            if (fromAnotherThread) {
                signaller = std::thread([] { ::kill(::getpid(), SIGTERM); });
                signaller.join();
                // Give the other thread's handler time to look at the table mid-creation.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            } else {
                ::raise(SIGTERM);
            }
            entry.Created();
            std::this_thread::sleep_for(std::chrono::seconds(5));
            return 12;  // not reached when the signal ends the program
        });
        EXPECT_EQ(ending.signal, SIGTERM) << "exit code " << ending.exitCode;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{}) << (fromAnotherThread ? "another thread" : "same thread");
    }
}

TEST(ReplacingFile, ASignalIgnoredAtStartStaysIgnored) {
    TempDir dir;
    const fs::path target = dir.path / "view.bmp";
    const Ending ending = RunInChild(20, [&] {
        std::signal(SIGHUP, SIG_IGN);  // as nohup starts a program
        RemoveTemporaryFilesOnSignals();
        ReplacingFile file;
        if (file.Create(target.c_str()) != 0 || file.Write("done", 4) != 0) return 10;
        ::raise(SIGHUP);
        return file.Commit();
    });
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_EQ(ReadText(target), "done");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"view.bmp"});
}

TEST(ReplacingFile, FinishedAndFailedWritesLeaveNothingForASignalToTake) {
    // A signal after the writes must not touch what was written or what replaced a temporary name.
    TempDir dir;
    const fs::path target = dir.path / "kept.ivl";
    const Ending ending = RunInChild(20, [&] {
        RemoveTemporaryFilesOnSignals();
        for (int i = 0; i < 80; ++i) {  // more than the table holds, one after another
            ReplacingFile file;
            if (file.Create(target.c_str()) != 0 || file.Write("kept", 4) != 0) return 10;
            if (i % 2 == 0 && file.Commit() != 0) return 11;
        }
        ::raise(SIGTERM);
        return 12;
    });
    EXPECT_EQ(ending.signal, SIGTERM);
    EXPECT_EQ(ReadText(target), "kept");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"kept.ivl"});
}

TEST(ReplacingFile, ThreadsWritingAtOnceEachReplaceTheirOwnFile) {
    // The batch converter writes one file per thread; the table of temporary files is shared.
    TempDir dir;
    constexpr int kThreads = 8, kRounds = 20;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const fs::path target = dir.path / ("out-" + std::to_string(t));
            for (int round = 0; round < kRounds; ++round) {
                const std::string text = std::to_string(t) + "/" + std::to_string(round);
                ReplacingFile file;
                if (file.Create(target.c_str()) != 0 || file.Write(text.data(), text.size()) != 0) ++failures;
                // Every other write is abandoned: its temporary file goes, the last good one stays.
                if (round % 2 == 0 && file.Commit() != 0) ++failures;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(dir.Names().size(), static_cast<std::size_t>(kThreads));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(ReadText(dir.path / ("out-" + std::to_string(t))), std::to_string(t) + "/" + std::to_string(kRounds - 2));
}

TEST(File, PipesAndDevicesAreRefusedAtOnce) {
    TempDir dir;
    const fs::path pipe = dir.path / "lens.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case { const char* label; std::function<int()> read; };
    const Case cases[] = {
        {"open a pipe", [&] { File f; return f.OpenRead(pipe.c_str()); }},
        {"read a pipe whole", [&] { std::string s; return ReadWholeFile(pipe.c_str(), s, 1 << 20); }},
        {"read a device whole", [&] { std::string s; return ReadWholeFile("/dev/zero", s, 1 << 20); }},
        {"profile file on a pipe", [&] { IniFile ini; return ini.Load(pipe.string()) ? 0 : 5; }},
        {"replace a pipe", [&] { return WriteFileAtomically(pipe.c_str(), "x", 1); }},
        {"replace a device", [&] { return WriteFileAtomically("/dev/null", "x", 1); }},
    };
    for (const Case& c : cases) {
        const Ending ending = RunInChild(5, c.read);
        EXPECT_EQ(ending.exitCode, win_error::kAccessDenied) << c.label << (ending.signal >= 0 ? ": blocked" : "");
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"lens.ini"});
    // What is refused is the kind of file, not the reading: a regular file behind a link still reads.
    std::ofstream(dir.path / "real.ini") << "[LensLock]\nLensCenterX=0.5\n";
    fs::create_symlink(dir.path / "real.ini", dir.path / "link.ini");
    IniFile ini;
    EXPECT_TRUE(ini.Load((dir.path / "link.ini").string()));
    EXPECT_EQ(ini.GetString("LensLock", "LensCenterX", ""), "0.5");
}

}  // namespace
