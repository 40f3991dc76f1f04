// Loading shared libraries by name and binding their entry points, in place of
// LoadLibrary / GetProcAddress.
#pragma once

#include <string>

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Opens `name`: a path is used as it is; a bare name is looked for first in `preferredFolder`
    // (when given) and then on the loader's search path. Returns false when it cannot be loaded.
    bool Open(const std::string& name, const std::string& preferredFolder = {});
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // Looks an entry point up by name. A stdcall-decorated name ("_Name@8") is also tried
    // undecorated, since our libraries export plain names.
    void* Symbol(const char* name) const;

    const std::string& LastError() const { return lastError_; }

private:
    void* handle_ = nullptr;
    std::string lastError_;
};

// The folder that holds the shared object (or program) containing `addressInModule`;
// empty when it cannot be found.
std::string ModuleFolder(const void* addressInModule);

// Strips stdcall decoration: "_Name@8" becomes "Name"; other names are returned unchanged.
std::string UndecoratedName(const std::string& name);
