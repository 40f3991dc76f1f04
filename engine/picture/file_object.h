// Engine objects bound to a file name. Load and Save use the stored name and return a Windows
// error code (0 for success).
#pragma once

#include "picture/ref_object.h"

#include <cstddef>

class FileObject : public RefObject {
public:
    static constexpr std::size_t kFileNameSize = 260;

    [[nodiscard]] virtual int Load() = 0;
    [[nodiscard]] virtual int Save() = 0;
    // Clears the name and copies `name` when it is not null (cut to 259 bytes).
    virtual void SetFileName(const char* name);
    // The stored name, or null when it is empty.
    virtual const char* GetFileName() const;

protected:
    FileObject() = default;

    char fileName_[kFileNameSize] = {};
};
