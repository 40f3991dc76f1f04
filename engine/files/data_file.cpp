/*
 * Holds a whole file in one calloc'ed buffer one byte longer than its size, so the data always
 * ends in a zero byte. Load fills the buffer from the named file, Resize reallocates it, and Save
 * hands it to WriteFileAtomically.
 */
#include "files/data_file.h"

#include "error_codes.h"
#include "file.h"

#include <cstdlib>
#include <cstring>
#include <new>

DataFile::~DataFile() { FreeData(); }

// Leaves the object empty, with null data and size 0.
void DataFile::FreeData() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

int DataFile::Load() {
    if (GetFileName() == nullptr) return win_error::kFileNotFound;
    // Freed before the file is opened, so every failure below leaves the object with no data
    // rather than stale contents.
    FreeData();
    File file;
    if (int err = file.OpenRead(GetFileName())) return err;
    std::uint64_t size = 0;
    if (int err = file.Size(size)) return err;
    if (size > kMaxSize) return win_error::kNotEnoughMemory;
    // The extra byte is the trailing zero. The casts cannot truncate because size is at most
    // kMaxSize, 1 << 30.
    auto* buffer = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size) + 1, 1));
    if (buffer == nullptr) return win_error::kNotEnoughMemory;
    std::size_t got = 0;
    // A short read leaves the rest zero; the size stays that of the file.
    if (int err = file.ReadFully(buffer, static_cast<std::size_t>(size), got)) {
        std::free(buffer);
        return err;
    }
    data_ = buffer;
    size_ = static_cast<std::uint32_t>(size);
    return win_error::kSuccess;
}

int DataFile::Save() {
    if (GetFileName() == nullptr) return win_error::kInvalidFunction;
    // Through a temporary file: a failure half-way must not cost the file's old contents.
    return WriteFileAtomically(GetFileName(), data_, size_);
}

int DataFile::Resize(std::uint32_t newSize) {
    // With no data yet, even Resize(0) allocates the single zero byte.
    if (newSize == size_ && data_ != nullptr) return 1;
    auto* buffer = static_cast<std::uint8_t*>(std::calloc(std::size_t{newSize} + 1, 1));
    if (buffer == nullptr) return 0;
    // Copies the shorter length: shrinking 10 to 4 keeps bytes 0–3, and growing 4 to 10 leaves
    // bytes 4–9 zero from calloc.
    if (data_ != nullptr) std::memcpy(buffer, data_, newSize < size_ ? newSize : size_);
    std::free(data_);
    data_ = buffer;
    size_ = newSize;
    return 1;
}

DataFile* CreateDataFile() { return new (std::nothrow) DataFile(); }

DataFile* CreateDataFile(const char* fileName) {
    DataFile* file = CreateDataFile();
    if (file != nullptr) file->SetFileName(fileName);
    return file;
}
