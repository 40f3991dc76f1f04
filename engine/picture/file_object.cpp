/*
 * Keeps a file name either in the fixed buffer or, when it does not fit, in a heap copy; when a
 * name is set, only one of the two holds it.
 */
#include "picture/file_object.h"

#include <cstdlib>
#include <cstring>

FileObject::~FileObject() { std::free(longName_); }

void FileObject::SetFileName(const char* name) {
    if (name != nullptr && name == GetFileName()) return;  // our own name: clearing first would lose it
    std::memset(fileName_, 0, sizeof fileName_);
    std::free(longName_);
    longName_ = nullptr;
    if (name == nullptr) return;
    const std::size_t length = std::strlen(name);
    // The buffer was zeroed above, so a name of 259 characters still ends with a terminator; 260
    // characters go to the heap.
    if (length < sizeof fileName_)
        std::memcpy(fileName_, name, length);
    else
        longName_ = strdup(name);
}

const char* FileObject::GetFileName() const {
    if (longName_ != nullptr) return longName_;
    return fileName_[0] != '\0' ? fileName_ : nullptr;
}
