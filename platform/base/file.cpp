/*
 * File owns a POSIX descriptor, with −1 meaning closed. Every open first closes what was held, and
 * every failure is turned into a Windows code through WinErrorFromErrno. A move hands the
 * descriptor over and leaves the source at −1, so exactly one object closes it. ReadWholeFile
 * chains OpenRead, Size and ReadFully. FolderOf and BaseNameOf split a path at its last slash.
 */
#include "file.h"

#include "error_codes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

File::~File() { Close(); }

// The source is left at −1, so its destructor closes nothing.
File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
    // Without this check a self-move would close the descriptor and then keep it.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

int File::OpenRead(const char* path) {
    Close();
    if (path == nullptr || *path == '\0') return win_error::kFileNotFound;
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return WinErrorFromErrno(errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        // The code is taken before Close, which may itself change errno.
        const int err = WinErrorFromErrno(errno);
        Close();
        return err;
    }
    // A folder, a pipe, a socket or a device is not a file to read: a pipe or a terminal would
    // block the reader, a device such as /dev/zero never ends.
    if (!S_ISREG(st.st_mode)) {
        Close();
        return win_error::kAccessDenied;
    }
    // The file is known to be regular, so blocking mode is restored for later reads. A failing
    // fcntl is ignored.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags != -1) (void)::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    return win_error::kSuccess;
}

int File::CreateNew(const char* path) {
    Close();
    if (path == nullptr || *path == '\0') return win_error::kFileNotFound;
    // 0666: the user's umask decides what others may do with the new file.
    fd_ = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd_ < 0 ? WinErrorFromErrno(errno) : win_error::kSuccess;
}

int File::Read(void* buffer, std::size_t size, std::size_t& bytesRead) {
    bytesRead = 0;
    if (fd_ < 0) return win_error::kInvalidParameter;
    // A read interrupted by a signal before any data is simply retried. Short reads are returned
    // as they are.
    for (;;) {
        ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) {
            bytesRead = static_cast<std::size_t>(n);
            return win_error::kSuccess;
        }
        if (errno != EINTR) return WinErrorFromErrno(errno);
    }
}

int File::ReadFully(void* buffer, std::size_t size, std::size_t& bytesRead) {
    bytesRead = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    // A file of 6 bytes read with size 10 gives 6 then 0, so the loop ends with bytesRead 6 and
    // success. On an error, bytesRead still counts what arrived before it.
    while (bytesRead < size) {
        std::size_t n = 0;
        if (int err = Read(out + bytesRead, size - bytesRead, n)) return err;
        if (n == 0) break;
        bytesRead += n;
    }
    return win_error::kSuccess;
}

int File::WriteAll(const void* data, std::size_t size) {
    if (fd_ < 0) return win_error::kInvalidParameter;
    const auto* in = static_cast<const unsigned char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, in, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return WinErrorFromErrno(errno);
        }
        // A write of nothing with bytes left would loop forever, so it is reported as a write
        // fault.
        if (n == 0) return win_error::kWriteFault;
        in += n;
        size -= static_cast<std::size_t>(n);
    }
    return win_error::kSuccess;
}

int File::SetMode(unsigned mode) {
    if (fd_ < 0) return win_error::kInvalidParameter;
    return ::fchmod(fd_, static_cast<mode_t>(mode)) == 0 ? win_error::kSuccess : WinErrorFromErrno(errno);
}

int File::Size(std::uint64_t& size) const {
    size = 0;
    if (fd_ < 0) return win_error::kInvalidParameter;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return WinErrorFromErrno(errno);
    size = static_cast<std::uint64_t>(st.st_size);
    return win_error::kSuccess;
}

int File::Flush() {
    if (fd_ < 0) return win_error::kInvalidParameter;
    // EINVAL means the descriptor cannot be synced, which is not counted as a failure. errno is
    // read only when fsync failed.
    return ::fsync(fd_) == 0 || errno == EINVAL ? win_error::kSuccess : WinErrorFromErrno(errno);
}

void File::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

int ReadWholeFile(const char* path, std::string& contents, std::uint64_t maxSize) {
    contents.clear();
    File file;
    if (int err = file.OpenRead(path)) return err;
    std::uint64_t size = 0;
    if (int err = file.Size(size)) return err;
    // Checked before resizing, so an oversized file allocates nothing.
    if (size > maxSize) return win_error::kNotEnoughMemory;
    contents.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    if (int err = file.ReadFully(contents.data(), contents.size(), got)) return err;
    // A file that shrank after Size keeps only the bytes actually read.
    contents.resize(got);
    return win_error::kSuccess;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // "/a" gives "/" rather than an empty folder; "a/b" gives "a".
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    // A path ending in a slash, such as "a/b/", gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
