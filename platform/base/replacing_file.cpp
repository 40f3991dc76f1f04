#include "replacing_file.h"

#include "error_codes.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links in a row as the kernel follows before it gives up.
constexpr int kMostLinks = 40;
// Room left in a name of NAME_MAX bytes for the temporary file's suffix ".XXXXXX".
constexpr std::size_t kLongestTemporaryBase = NAME_MAX - 7;

// The file a name finally stands for, every symbolic link followed (relative links from the folder
// of the link). The file itself need not exist. Windows error code.
int FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return win_error::kSuccess;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), buffer, sizeof buffer);
        if (length < 0) return WinErrorFromErrno(errno);
        if (static_cast<std::size_t>(length) >= sizeof buffer) return win_error::kFilenameTooLong;
        const std::string link(buffer, static_cast<std::size_t>(length));
        target = link.front() == '/' ? link : FolderOf(target) + "/" + link;
    }
    return win_error::kInvalidFunction;  // a loop of links
}

// Six characters that make a fresh name beside the target.
std::string RandomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Without the kernel's randomness a clock and the process still give distinct names; a
        // taken name is tried again anyway.
        static std::atomic<std::uint64_t> counter{0};
        std::uint64_t value = static_cast<std::uint64_t>(::getpid()) * 1000003u + ++counter +
                              static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&bytes));
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(value);
            value = value * 6364136223846793005u + 1442695040888963407u;
            b ^= static_cast<unsigned char>(value >> 33);
        }
    }
    std::string suffix(".");
    for (unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
    return suffix;
}

}  // namespace

ReplacingFile::~ReplacingFile() { RemoveTemporary(); }

void ReplacingFile::RemoveTemporary() {
    file_.Close();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    entry_.Release();
}

int ReplacingFile::Create(const char* path) {
    RemoveTemporary();
    if (path == nullptr || *path == '\0') return win_error::kFileNotFound;
    if (int err = FollowLinks(path, target_)) return err;
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return win_error::kAccessDenied;

    // The temporary file lies in the target's folder, so that the rename stays on one file system.
    std::string base = BaseNameOf(target_);
    if (base.size() > kLongestTemporaryBase) base.resize(kLongestTemporaryBase);
    const std::string folder = target_.find('/') == std::string::npos ? std::string() : FolderOf(target_) + "/";
    int err = win_error::kFileExists;
    for (int attempt = 0; attempt < 100 && err == win_error::kFileExists; ++attempt) {
        std::string candidate = folder + base + RandomSuffix();
        // Listed before it exists, so that a signal arriving once it does finds it.
        entry_.Reserve(candidate.c_str());
        entry_.BeginCreating();
        err = file_.CreateNew(candidate.c_str());
        if (err == 0) {
            temporary_ = std::move(candidate);
            entry_.Created();
        } else {
            entry_.NotCreated();
        }
    }
    if (err != 0) {
        entry_.Release();
        return err;
    }
    if (exists) {
        if (int modeErr = file_.SetMode(existing.st_mode & 07777)) {
            RemoveTemporary();
            return modeErr;
        }
    }
    return win_error::kSuccess;
}

int ReplacingFile::Commit() {
    if (temporary_.empty()) return win_error::kInvalidFunction;
    int err = file_.Flush();
    file_.Close();
    if (err == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) err = WinErrorFromErrno(errno);
    if (err != 0) {
        RemoveTemporary();
        return err;
    }
    temporary_.clear();
    entry_.Release();
    return win_error::kSuccess;
}

int WriteFileAtomically(const char* path, const void* data, std::size_t size) {
    ReplacingFile file;
    if (int err = file.Create(path)) return err;
    if (int err = file.Write(data, size)) return err;
    return file.Commit();
}
