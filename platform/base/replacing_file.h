// Writing a file the user owns so that a failure at any point leaves the old file as it was: the
// bytes go to a temporary file beside it, which replaces the old one only when all is written.
#pragma once

#include "file.h"
#include "temporary_files.h"

#include <cstddef>
#include <string>

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // an uncommitted temporary file is removed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Prepares to write `path`. A symbolic link is followed: its target is what gets replaced, and
    // the link stays. An existing file keeps its permissions; a new one gets what the umask allows.
    // Something that is not a regular file (a folder, a pipe, a device) is refused with 5, since
    // it cannot be replaced and writing into it could block or lose the bytes. Windows error code.
    [[nodiscard]] int Create(const char* path);
    [[nodiscard]] int Write(const void* data, std::size_t size) { return file_.WriteAll(data, size); }
    // Flushes the bytes to the disk and puts the new file in place of the old. Windows error code.
    [[nodiscard]] int Commit();

private:
    void RemoveTemporary();

    File file_;
    std::string target_;     // the file that is replaced, links followed
    std::string temporary_;  // empty when nothing is being written
    TemporaryFileEntry entry_;
};
