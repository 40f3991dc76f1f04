// A file handle with Windows-style results: every operation returns 0 or a Windows error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing regular file for reading. Anything else (a folder, a pipe, a device) is
    // refused with 5 at once, without waiting for a pipe's writer.
    [[nodiscard]] int OpenRead(const char* path);
    // Creates a new file for writing; 80 when the name is taken (by anything, a link included).
    // The file's permissions are what the user's umask allows.
    [[nodiscard]] int CreateNew(const char* path);

    // Reads up to `size` bytes; `bytesRead` is 0 at the end of the file.
    [[nodiscard]] int Read(void* buffer, std::size_t size, std::size_t& bytesRead);
    // Reads until `size` bytes are in or the file ends; `bytesRead` tells how many arrived.
    [[nodiscard]] int ReadFully(void* buffer, std::size_t size, std::size_t& bytesRead);
    // Writes all bytes, looping over short writes.
    [[nodiscard]] int WriteAll(const void* data, std::size_t size);
    // Sets the permission bits of the open file.
    [[nodiscard]] int SetMode(unsigned mode);
    [[nodiscard]] int Size(std::uint64_t& size) const;
    [[nodiscard]] int Flush();
    void Close();

    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Reads a whole file; refuses files larger than `maxSize` with kNotEnoughMemory.
[[nodiscard]] int ReadWholeFile(const char* path, std::string& contents, std::uint64_t maxSize);

// Writes `size` bytes to `path` through a ReplacingFile (replacing_file.h): a failure at any point
// leaves an existing file untouched.
[[nodiscard]] int WriteFileAtomically(const char* path, const void* data, std::size_t size);

// The folder of `path` ("." when it has none) and the name without the folder.
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);
