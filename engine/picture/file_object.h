// Engine objects bound to a file name. Load and Save use the stored name and return a Windows
// error code (0 for success).
#pragma once

#include "picture/ref_object.h"

#include <cstddef>

class FileObject : public RefObject {
public:
    static constexpr std::size_t kFileNameSize = 260;

    ~FileObject() override;

    [[nodiscard]] virtual int Load() = 0;
    [[nodiscard]] virtual int Save() = 0;
    // Clears the name and copies `name` when it is not null. The whole name is kept, however long:
    // a name cut to the buffer would name another file. When memory for a long name runs out, the
    // object is left without a name, so Load and Save refuse rather than use a wrong one.
    virtual void SetFileName(const char* name);
    // The stored name, or null when it is empty.
    virtual const char* GetFileName() const;

protected:
    FileObject() = default;

private:
    char fileName_[kFileNameSize] = {};  // names shorter than the buffer
    char* longName_ = nullptr;           // malloc'ed copy of a name that does not fit the buffer
};
