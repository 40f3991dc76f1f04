#include "dynamic_library.h"
#include "error_codes.h"
#include "file.h"
#include "ini_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        char pattern[] = "/tmp/ombrina-platform-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
};

std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(IniFile, ReadsLikeThePrivateProfileFunctions) {
    IniFile ini;
    ini.Parse(
        "; lens defaults\n"
        "key=outside any section\n"
        "[LensLock]\n"
        "  LensCenterX = 0.52 \r\n"
        "lenscentery=\"0.48\"\n"
        "LensIRadius=\n"
        "LensCenterX=0.99\n"
        "[Other]\n"
        "LensORadius=0.8\n");
    struct Case { const char* section; const char* key; const char* expected; };
    for (const Case& c : {Case{"LensLock", "LensCenterX", "0.52"},  // first one wins, spaces trimmed
                          Case{"lenslock", "LensCenterY", "0.48"},  // case-insensitive, quotes removed
                          Case{"LensLock", "LensIRadius", ""},      // present but empty
                          Case{"LensLock", "LensORadius", "dflt"},  // only in another section
                          Case{"LensLock", "key", "dflt"},          // lines before any section belong to none
                          Case{"Missing", "LensCenterX", "dflt"}})
        EXPECT_EQ(ini.GetString(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
    ini.Parse("[S]\nk=" + std::string(100, '7') + "\n");
    EXPECT_EQ(ini.GetString("S", "k", "", 63).size(), 63u);
}

TEST(IniFile, MissingFileGivesDefaults) {
    IniFile ini;
    EXPECT_FALSE(ini.Load("/nonexistent/lens.ini"));
    EXPECT_EQ(ini.GetString("LensLock", "LensCenterX", "0.5"), "0.5");
}

TEST(ErrorCodes, ErrnoMapsToWindowsCodes) {
    EXPECT_EQ(WinErrorFromErrno(ENOENT), 2);
    EXPECT_EQ(WinErrorFromErrno(ENOMEM), 8);
    EXPECT_EQ(WinErrorFromErrno(EACCES), 5);
    EXPECT_EQ(WinErrorFromErrno(ENOSPC), 112);
    EXPECT_EQ(WinErrorFromErrno(0), 1);  // a failure without a cause must still be a failure
}

TEST(File, OpenReadReportsWindowsCodes) {
    TempDir dir;
    File f;
    EXPECT_EQ(f.OpenRead((dir.path / "missing").c_str()), 2);
    EXPECT_EQ(f.OpenRead(""), 2);
    EXPECT_EQ(f.OpenRead(dir.path.c_str()), 5);  // a folder is not a file
}

TEST(File, AtomicWriteReplacesOrLeavesTheOldFile) {
    TempDir dir;
    const fs::path target = dir.path / "view.jpg";
    ASSERT_EQ(WriteFileAtomically(target.c_str(), "old", 3), 0);
    ASSERT_EQ(WriteFileAtomically(target.c_str(), "newer", 5), 0);
    EXPECT_EQ(ReadText(target), "newer");
    // A folder we may not write into: the write fails and the old file stays as it was.
    if (geteuid() != 0) {
        fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_NE(WriteFileAtomically(target.c_str(), "lost", 4), 0);
        fs::permissions(dir.path, fs::perms::owner_all);
        EXPECT_EQ(ReadText(target), "newer");
    }
    // The target is a folder: rename fails, nothing is left behind.
    fs::create_directory(dir.path / "sub");
    EXPECT_NE(WriteFileAtomically((dir.path / "sub").c_str(), "x", 1), 0);
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path)) ++files;
    EXPECT_EQ(files, 2);  // view.jpg and sub, no temporary left over
}

TEST(DynamicLibrary, UndecoratesStdcallNames) {
    struct Case { const char* in; const char* out; };
    for (const Case& c : {Case{"_SnapShotFromRegularImage@8", "SnapShotFromRegularImage"},
                          Case{"_Name@0", "Name"}, Case{"Plain", "Plain"}, Case{"_x@", "_x@"},
                          Case{"_a@1b", "_a@1b"}, Case{"@8", "@8"}})
        EXPECT_EQ(UndecoratedName(c.in), c.out) << c.in;
}

TEST(DynamicLibrary, BindsByNameAndReportsMissingLibraries) {
    DynamicLibrary missing;
    EXPECT_FALSE(missing.Open("libombrina-does-not-exist.so"));
    EXPECT_EQ(missing.Symbol("anything"), nullptr);
    DynamicLibrary libc;
    ASSERT_TRUE(libc.Open("libc.so.6"));
    EXPECT_NE(libc.Symbol("strlen"), nullptr);
    EXPECT_NE(libc.Symbol("_strlen@4"), nullptr);  // decorated names fall back to the plain one
    EXPECT_EQ(libc.Symbol("ombrina_no_such_symbol"), nullptr);
    EXPECT_FALSE(ModuleFolder(reinterpret_cast<const void*>(&UndecoratedName)).empty());
}

}  // namespace
