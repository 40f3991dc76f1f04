// Writing a file the user owns so that a failure at any point leaves the old file as it was: the
// bytes go to a temporary file beside it, which replaces the old one only when all is written.
#pragma once

#include "file.h"

#include <cstddef>
#include <string>

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // an uncommitted temporary file is removed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Prepares to write `path`. Something that is not a regular file (a device, a pipe) is written
    // in place, since it cannot be replaced. Windows error code.
    [[nodiscard]] int Create(const char* path);
    [[nodiscard]] int Write(const void* data, std::size_t size) { return file_.WriteAll(data, size); }
    // Flushes the bytes to the disk and puts the new file in place of the old. Windows error code.
    [[nodiscard]] int Commit();

private:
    File file_;
    std::string target_;
    std::string temporary_;  // empty when writing in place
};
