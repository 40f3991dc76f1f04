#include "picture/file_object.h"

#include <cstring>

void FileObject::SetFileName(const char* name) {
    std::memset(fileName_, 0, sizeof fileName_);
    if (name != nullptr) std::strncpy(fileName_, name, sizeof fileName_ - 1);
}

const char* FileObject::GetFileName() const { return fileName_[0] != '\0' ? fileName_ : nullptr; }
