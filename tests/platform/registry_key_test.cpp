// The settings store: values keep their types, damaged or half-written files never hand out
// values that were not written, and key names cannot reach outside the Quenta folder.
#include "error_codes.h"
#include "registry_key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The key most tests use; its values end up in Quenta/Oskerra under the config home (see
// ValuesFile), and no folder named Software is made for it.
constexpr char kKey[] = "Software\\Quenta\\Oskerra";

// Keeps an environment variable as it was before the test.
class SavedVariable {
public:
    // value_ stays empty when the variable is unset, so the destructor can tell "unset" apart from
    // "set to an empty string".
    explicit SavedVariable(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) value_ = v;
    }
    // Runs after TearDown, because members are destroyed after it, so each test's setenv calls on
    // XDG_CONFIG_HOME and HOME are undone before the next test.
    ~SavedVariable() {
        if (value_) ::setenv(name_, value_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the fixture passes string
    // literals.
    const char* name_;
    std::optional<std::string> value_;
};

// Points the store at a fresh temporary folder for one test.
class RegistryKeyTest : public ::testing::Test {
protected:
    // mkdtemp rewrites the XXXXXX in place, so pattern holds the real folder name afterwards; an
    // ASSERT failing here skips the test body.
    void SetUp() override {
        char pattern[] = "/tmp/ombrina-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    // The error_code overload keeps a failed removal from throwing during teardown.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Where the store keeps kKey's values; tests read and write it directly to see or damage the
    // on-disk form.
    fs::path ValuesFile() const { return root_ / "Quenta" / "Oskerra" / ".values"; }
    // Bypasses CRegistryKey and truncates, so the file holds exactly these bytes; the temporary
    // stream flushes and closes at the end of the statement.
    void WriteRaw(const std::string& bytes) const {
        std::ofstream(ValuesFile(), std::ios::binary | std::ios::trunc) << bytes;
    }
    // Returns an empty string if the file cannot be opened.
    std::string ReadRaw() const {
        std::ifstream in(ValuesFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    SavedVariable savedXdg_{"XDG_CONFIG_HOME"};
    SavedVariable savedHome_{"HOME"};
    fs::path root_;
};

// "<absent>" lets a test tell a missing value from one that is present but zero bytes long.
std::string BinaryOf(CRegistryKey& key, const char* name) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (!key.QueryBinary(name, data, size)) return "<absent>";
    return std::string(static_cast<const char*>(data), size);
}

// The writer and the reader are separate keys, so every value passes through the file.
TEST_F(RegistryKeyTest, EachTypeRoundTripsAndAnotherTypeIsRefused) {
    CRegistryKey key;
    ASSERT_TRUE(key.Create(kKey));
    // Holds tab, newline, backslash and control bytes, which a tab-separated, line-based file must
    // escape to survive.
    const std::string awkward("tab\there\nline\\back\x7f\x01 end", 24);
    // The leading NUL means the length must be given; without it the string would be empty.
    const std::string bytes("\0\t\n\\\xff\x80 x", 8);
    ASSERT_TRUE(key.SetDword("Resolution", 300));
    // The largest dword; one more, 4294967296, is rejected as damage in the damaged-file test.
    ASSERT_TRUE(key.SetDword("Max", 0xFFFFFFFFu));
    ASSERT_TRUE(key.SetString("szLensType", "魚眼レンズ"));
    ASSERT_TRUE(key.SetString("レンズ名", awkward.c_str()));
    // An empty value name is accepted and reads back like any other.
    ASSERT_TRUE(key.SetString("", "default value"));
    ASSERT_TRUE(key.SetBinary("bytes", bytes.data(), bytes.size()));
    // A null pointer is fine with size 0; with size 4 it is refused as an invalid parameter (see
    // the next test).
    ASSERT_TRUE(key.SetBinary("empty", nullptr, 0));

    CRegistryKey reader;  // reads the file afresh, not what the writer remembers
    ASSERT_TRUE(reader.Open(kKey, CRegistryKey::kRead));
    std::uint32_t n = 0;
    EXPECT_TRUE(reader.QueryDword("Resolution", n));
    EXPECT_EQ(n, 300u);
    EXPECT_TRUE(reader.QueryDword("Max", n));
    EXPECT_EQ(n, 0xFFFFFFFFu);
    const char* text = nullptr;
    ASSERT_TRUE(reader.QueryString("szLensType", text));
    EXPECT_STREQ(text, "魚眼レンズ");
    ASSERT_TRUE(reader.QueryString("レンズ名", text));
    EXPECT_EQ(std::string(text), awkward);
    ASSERT_TRUE(reader.QueryString("", text));
    EXPECT_STREQ(text, "default value");
    EXPECT_EQ(BinaryOf(reader, "bytes"), bytes);
    EXPECT_EQ(BinaryOf(reader, "empty"), "");

    // Each value read as either other type fails and says the type is wrong.
    struct Case { const char* name; bool asDword, asString, asBinary; };
    // Each name is readable as exactly one type, the one it was written with.
    for (const Case& c : {Case{"Resolution", true, false, false}, Case{"szLensType", false, true, false},
                          Case{"bytes", false, false, true}}) {
        const void* data = nullptr;
        std::size_t size = 0;
        EXPECT_EQ(bool(reader.QueryDword(c.name, n)), c.asDword) << c.name;
        if (!c.asDword) { EXPECT_EQ(reader.LastError(), win_error::kUnsupportedType) << c.name; }
        EXPECT_EQ(bool(reader.QueryString(c.name, text)), c.asString) << c.name;
        if (!c.asString) { EXPECT_EQ(reader.LastError(), win_error::kUnsupportedType) << c.name; }
        EXPECT_EQ(bool(reader.QueryBinary(c.name, data, size)), c.asBinary) << c.name;
        if (!c.asBinary) { EXPECT_EQ(reader.LastError(), win_error::kUnsupportedType) << c.name; }
    }
    // Writing a name again with another type replaces it.
    ASSERT_TRUE(key.SetString("Resolution", "96"));
    // reader was opened before this write yet sees it, so queries reread the store rather than use
    // a copy.
    EXPECT_FALSE(reader.QueryDword("Resolution", n));
    EXPECT_TRUE(reader.QueryString("Resolution", text));
    EXPECT_STREQ(text, "96");
}

TEST_F(RegistryKeyTest, AbsentKeysValuesAndClosedKeysFailWithTheirCodes) {
    CRegistryKey key;
    std::uint32_t n = 7;
    const char* text = nullptr;
    // A key never opened or created reports an invalid handle, not a missing value.
    EXPECT_FALSE(key.QueryDword("Boot", n));
    EXPECT_EQ(key.LastError(), win_error::kInvalidHandle);
    EXPECT_FALSE(key.Open(kKey, CRegistryKey::kRead));
    EXPECT_EQ(key.LastError(), win_error::kFileNotFound);
    EXPECT_FALSE(fs::exists(root_ / "Quenta"));  // opening creates nothing

    ASSERT_TRUE(key.Create(kKey));
    EXPECT_FALSE(key.QueryDword("Boot", n));
    EXPECT_EQ(key.LastError(), win_error::kFileNotFound);
    EXPECT_EQ(n, 7u);
    // A null value name is refused before any lookup.
    EXPECT_FALSE(key.QueryString(nullptr, text));
    EXPECT_EQ(key.LastError(), win_error::kInvalidParameter);
    EXPECT_FALSE(key.SetString("x", nullptr));
    EXPECT_EQ(key.LastError(), win_error::kInvalidParameter);
    EXPECT_FALSE(key.SetBinary("x", nullptr, 4));
    EXPECT_EQ(key.LastError(), win_error::kInvalidParameter);

    ASSERT_TRUE(key.SetDword("Boot", 1));
    // Close succeeds once; after it, writes and a second Close fail with kInvalidHandle.
    EXPECT_TRUE(key.Close());
    EXPECT_FALSE(key.SetDword("Boot", 2));
    EXPECT_EQ(key.LastError(), win_error::kInvalidHandle);
    EXPECT_FALSE(key.Close());

    // A key opened to read refuses writes.
    ASSERT_TRUE(key.Open(kKey, CRegistryKey::kRead));
    // A read-only key refuses writes with kAccessDenied but still reads the value written earlier.
    EXPECT_FALSE(key.SetDword("Boot", 2));
    EXPECT_EQ(key.LastError(), win_error::kAccessDenied);
    EXPECT_TRUE(key.QueryDword("Boot", n));
    EXPECT_EQ(n, 1u);
}

// The file form: a header line with a version, then one line per value of type, name and value
// separated by tabs.
TEST_F(RegistryKeyTest, DamagedFilesHoldNoValuesAndTheNextWriteRepairsThem) {
    const std::string good = "QuentaSettings 1\ndword\tResolution\t150\nsz\tszLensType\tabc\n";
    struct Case { const char* what; std::string bytes; };
    const Case cases[] = {
        {"truncated mid-line", good.substr(0, good.size() - 3)},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0garbage\xff", 19)},
        {"empty", ""},
        {"wrong header", "QuentaSettings 2\ndword\tResolution\t150\n"},
        {"unknown type tag", "QuentaSettings 1\nqword\tResolution\t150\n"},
        {"dword too large", "QuentaSettings 1\ndword\tResolution\t4294967296\n"},
        {"dword with sign", "QuentaSettings 1\ndword\tResolution\t+150\n"},
        {"odd hex digits", "QuentaSettings 1\nbinary\tResolution\tabc\n"},
        {"bad escape", "QuentaSettings 1\nsz\tszLensType\ta\\qb\n"},
        {"cut escape", "QuentaSettings 1\nsz\tszLensType\tab\\x0\n"},
        {"name twice", good + "dword\tResolution\t96\n"},
        {"name with slash", "QuentaSettings 1\ndword\ta/b\t1\n"},
        {"missing field", "QuentaSettings 1\ndword\tResolution\n"},
        {"huge", good + "binary\tbig\t" + std::string(CRegistryKey::kMaxStoreBytes, 'a') + "\n"},
    };
    // Each damaged file must hold no values at all, not even the lines that look intact, and must
    // fail like an absent value with kFileNotFound. For example, "truncated mid-line" drops the
    // last three bytes of good, leaving "sz\tszLensType\ta" with no newline, and that also hides
    // Resolution, which sits on an intact earlier line.
    CRegistryKey key;
    ASSERT_TRUE(key.Create(kKey));
    // The sound file reads, so the failures below come from the damage alone.
    WriteRaw(good);
    std::uint32_t n = 0;
    ASSERT_TRUE(key.QueryDword("Resolution", n));
    ASSERT_EQ(n, 150u);
    for (const Case& c : cases) {
        WriteRaw(c.bytes);
        const char* text = nullptr;
        EXPECT_FALSE(key.QueryDword("Resolution", n)) << c.what;
        EXPECT_EQ(key.LastError(), win_error::kFileNotFound) << c.what;
        EXPECT_FALSE(key.QueryString("szLensType", text)) << c.what;
        ASSERT_TRUE(key.SetDword("Boot", 1)) << c.what;
        CRegistryKey other;
        ASSERT_TRUE(other.Open(kKey, CRegistryKey::kRead));
        EXPECT_TRUE(other.QueryDword("Boot", n)) << c.what;
        EXPECT_EQ(n, 1u);
        EXPECT_EQ(ReadRaw(), "QuentaSettings 1\ndword\tBoot\t1\n") << c.what;
    }
}

// A child process is limited to 200 bytes per file, so rewriting the store with 4000 more bytes
// must fail partway through.
TEST_F(RegistryKeyTest, AWriteThatFailsKeepsTheOldValues) {
    CRegistryKey key;
    ASSERT_TRUE(key.Create(kKey));
    ASSERT_TRUE(key.SetDword("Resolution", 150));
    ASSERT_TRUE(key.SetString("szLensType", "魚眼"));
    const std::string before = ReadRaw();

    // The child may write only a few hundred bytes, so the new file is cut short.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ is ignored so that going past the limit makes the write fail instead of killing
        // the child.
        rlimit limit{200, 200};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CRegistryKey writer;
        // Exit codes: 0 means the write failed as intended, 1 means it succeeded, 2 means the key
        // would not open; _exit keeps the child from running test cleanup.
        if (!writer.Open(kKey, CRegistryKey::kAllAccess)) ::_exit(2);
        const std::string big(4000, 'x');
        const int ok = writer.SetBinary("big", big.data(), big.size());
        ::_exit(ok ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write past the limit should have failed";

    // Byte for byte the same file, so the cut-short write never replaced it.
    EXPECT_EQ(ReadRaw(), before);
    std::uint32_t n = 0;
    EXPECT_TRUE(key.QueryDword("Resolution", n));
    EXPECT_EQ(n, 150u);
    EXPECT_EQ(BinaryOf(key, "big"), "<absent>");
    // Only the values file and the lock file may remain; a leftover temporary file would show up
    // here.
    for (const auto& entry : fs::directory_iterator(ValuesFile().parent_path()))
        EXPECT_TRUE(entry.path().filename() == ".values" || entry.path().filename() == ".lock")
            << "left behind: " << entry.path();
}

// Two handles on one key share the file, so writes and deletes through one are seen at once
// through the other.
TEST_F(RegistryKeyTest, TwoKeysOnOneKeySeeEachOthersWritesAndDeletes) {
    CRegistryKey a, b;
    ASSERT_TRUE(a.Create(kKey));
    ASSERT_TRUE(b.Create(kKey));
    ASSERT_TRUE(a.SetDword("FrameTop", 10));
    ASSERT_TRUE(b.SetDword("FrameLeft", 20));
    std::uint32_t n = 0;
    ASSERT_TRUE(b.QueryDword("FrameTop", n));
    EXPECT_EQ(n, 10u);
    ASSERT_TRUE(a.QueryDword("FrameLeft", n));
    EXPECT_EQ(n, 20u);

    ASSERT_TRUE(b.DeleteValue("FrameTop"));
    EXPECT_FALSE(a.QueryDword("FrameTop", n));
    EXPECT_EQ(a.LastError(), win_error::kFileNotFound);
    EXPECT_TRUE(a.QueryDword("FrameLeft", n));
    // Deleting a value that is already gone fails with kFileNotFound.
    EXPECT_FALSE(a.DeleteValue("FrameTop"));
    EXPECT_EQ(a.LastError(), win_error::kFileNotFound);
}

// Three processes write 40 distinct names each, all at once. A write that misses another process's
// changes would drop names, so every one of the 120 must be present afterwards.
TEST_F(RegistryKeyTest, ProgramsWritingOneKeyAtOnceLoseNoValues) {
    CRegistryKey key;
    ASSERT_TRUE(key.Create(kKey));
    constexpr int kWriters = 3, kEach = 40;
    pid_t children[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            CRegistryKey writer;
            // Exit code 2 marks a failed open and 3 a failed write, so the parent's check fails on
            // either.
            if (!writer.Open(kKey, CRegistryKey::kAllAccess)) ::_exit(2);
            for (int i = 0; i < kEach; ++i) {
                const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
                if (!writer.SetDword(name.c_str(), static_cast<std::uint32_t>(i))) ::_exit(3);
            }
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kEach; ++i) {
            const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
            std::uint32_t n = 0;
            EXPECT_TRUE(key.QueryDword(name.c_str(), n)) << name;
            EXPECT_EQ(n, static_cast<std::uint32_t>(i)) << name;
        }
}

// A key that still has sub-keys cannot be deleted (kAccessDenied), but one that holds only values
// can: Fisheye still holds x when it is deleted.
TEST_F(RegistryKeyTest, SubKeysAreCreatedCountedAndDeletedOnlyWhenEmptyOfKeys) {
    CRegistryKey top, deep;
    ASSERT_TRUE(top.Create("Software\\Quenta\\Corvato"));
    EXPECT_TRUE(top.HasNoSubKeys());
    ASSERT_TRUE(deep.Create("Software\\Quenta\\Corvato\\レンズ\\Fisheye"));
    ASSERT_TRUE(deep.SetDword("x", 1));
    EXPECT_FALSE(top.HasNoSubKeys());

    EXPECT_FALSE(top.DeleteSubKey("レンズ"));
    EXPECT_EQ(top.LastError(), win_error::kAccessDenied);
    EXPECT_TRUE(top.DeleteSubKey("レンズ\\Fisheye"));
    std::uint32_t n = 0;
    // The handle on the deleted key stays open, yet finds nothing.
    EXPECT_FALSE(deep.QueryDword("x", n));
    CRegistryKey gone;
    EXPECT_FALSE(gone.Open("Software\\Quenta\\Corvato\\レンズ\\Fisheye", CRegistryKey::kRead));
    EXPECT_EQ(gone.LastError(), win_error::kFileNotFound);
    // Once Fisheye is gone, レンズ has no sub-keys and can be deleted; deleting it again gives
    // kFileNotFound.
    EXPECT_TRUE(top.DeleteSubKey("レンズ"));
    EXPECT_TRUE(top.HasNoSubKeys());
    EXPECT_FALSE(top.DeleteSubKey("レンズ"));
    EXPECT_EQ(top.LastError(), win_error::kFileNotFound);
}

TEST_F(RegistryKeyTest, NamesThatCouldLeaveTheQuentaFolderAreRefused) {
    ASSERT_TRUE(fs::create_directories(root_ / "Quenta" / "Oskerra"));
    for (const char* path : {"Software\\Quenta\\..", "Software\\Quenta\\..\\Other", "Software\\Quenta\\a/b",
                             "Software\\Quenta\\.values", "Software\\Quenta\\\\x", "Software\\Quenta\\x\\",
                             "Software\\Other\\Oskerra", "Quenta\\Oskerra", "Software\\Quenta\\\xff\xfe", "",
                             "..\\..\\etc"}) {
        CRegistryKey key;
        EXPECT_FALSE(key.Create(path)) << path;
        EXPECT_EQ(key.LastError(), win_error::kInvalidParameter) << path;
        EXPECT_FALSE(key.Open(path, CRegistryKey::kRead)) << path;
    }
    CRegistryKey key;
    ASSERT_TRUE(key.Create(kKey));
    // DeleteSubKey applies the same rules to relative names, so "a\..\.." is refused even though
    // it begins with a plain name.
    for (const char* sub : {"..", "../..", "a/b", ".hidden", "", "a\\..\\.."}) {
        EXPECT_FALSE(key.DeleteSubKey(sub)) << sub;
        EXPECT_EQ(key.LastError(), win_error::kInvalidParameter) << sub;
    }
    // Value names follow the same rules, so a slash is refused here too.
    EXPECT_FALSE(key.SetDword("a/b", 1));
    EXPECT_EQ(key.LastError(), win_error::kInvalidParameter);
    EXPECT_FALSE(key.SetString("\xc3\x28", "x"));  // invalid UTF-8
    EXPECT_EQ(key.LastError(), win_error::kInvalidParameter);
    // Only the Quenta folder was made.
    for (const auto& entry : fs::directory_iterator(root_)) EXPECT_EQ(entry.path().filename(), "Quenta");
    // Oskerra was made at the start, so this shows the refused calls removed nothing.
    EXPECT_TRUE(fs::exists(root_ / "Quenta" / "Oskerra"));
}

// HOME points at the test folder; unset, empty and relative XDG_CONFIG_HOME all fall back to
// HOME/.config.
TEST_F(RegistryKeyTest, WithoutAnAbsoluteConfigHomeTheStoreIsInDotConfig) {
    ::setenv("HOME", root_.c_str(), 1);
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        if (xdg) ::setenv("XDG_CONFIG_HOME", xdg, 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        CRegistryKey key;
        ASSERT_TRUE(key.Create(kKey)) << (xdg ? xdg : "unset");
        ASSERT_TRUE(key.SetDword("Resolution", 72));
        EXPECT_TRUE(fs::is_regular_file(root_ / ".config" / "Quenta" / "Oskerra" / ".values"));
        // Removing .config makes each pass show that the store folder is made again.
        fs::remove_all(root_ / ".config");
    }
    EXPECT_FALSE(fs::exists(root_ / "relative"));

    // A config folder that does not exist yet is made, with the folders above it.
    ::setenv("XDG_CONFIG_HOME", (root_ / "new" / "config").c_str(), 1);
    CRegistryKey key;
    ASSERT_TRUE(key.Create(kKey));
    ASSERT_TRUE(key.SetDword("Resolution", 72));
    EXPECT_TRUE(fs::is_regular_file(root_ / "new" / "config" / "Quenta" / "Oskerra" / ".values"));
}

}  // namespace
