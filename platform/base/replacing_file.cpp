#include "replacing_file.h"

#include "error_codes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ReplacingFile::~ReplacingFile() {
    file_.Close();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

int ReplacingFile::Create(const char* path) {
    if (path == nullptr || *path == '\0') return win_error::kFileNotFound;
    target_ = path;
    struct stat existing {};
    const bool exists = ::stat(path, &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return file_.CreateWrite(path);

    std::string pattern = target_ + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return WinErrorFromErrno(errno);
    // mkstemp makes the file private; the result should look like any other file the user saves.
    ::fchmod(fd, exists ? (existing.st_mode & 07777) : 0644);
    ::close(fd);
    temporary_ = pattern;
    return file_.CreateWrite(temporary_.c_str());
}

int ReplacingFile::Commit() {
    int err = file_.Flush();
    file_.Close();
    if (err != 0 || temporary_.empty()) return err;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return WinErrorFromErrno(errno);
    temporary_.clear();
    return win_error::kSuccess;
}

int WriteFileAtomically(const char* path, const void* data, std::size_t size) {
    ReplacingFile file;
    if (int err = file.Create(path)) return err;
    if (int err = file.Write(data, size)) return err;
    return file.Commit();
}
