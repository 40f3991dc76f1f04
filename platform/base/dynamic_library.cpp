#include "dynamic_library.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

DynamicLibrary::~DynamicLibrary() { Close(); }

bool DynamicLibrary::Open(const std::string& name, const std::string& preferredFolder) {
    Close();
    if (name.find('/') == std::string::npos && !preferredFolder.empty()) {
        std::string path = preferredFolder + "/" + name;
        handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ != nullptr) return true;
    }
    handle_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* err = ::dlerror();
        lastError_ = err != nullptr ? err : "cannot load " + name;
        return false;
    }
    return true;
}

void DynamicLibrary::Close() {
    if (handle_ != nullptr) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::Symbol(const char* name) const {
    if (handle_ == nullptr || name == nullptr) return nullptr;
    if (void* entry = ::dlsym(handle_, name)) return entry;
    std::string plain = UndecoratedName(name);
    return plain != name ? ::dlsym(handle_, plain.c_str()) : nullptr;
}

std::string ModuleFolder(const void* addressInModule) {
    Dl_info info{};
    if (::dladdr(addressInModule, &info) == 0 || info.dli_fname == nullptr) return {};
    std::string path = info.dli_fname;
    // The loader names the program itself by the word it was started with: a bare name when it was
    // found on PATH, a path relative to a working folder that may have changed since. The kernel
    // knows where the program file really is (a symbolic link to it resolved).
    if (path.find('/') == std::string::npos || path == program_invocation_name) {
        char self[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (length > 0) path.assign(self, static_cast<std::size_t>(length));
    }
    // A library or program named by a relative path or through a link: callers want a stable folder.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash);
}

std::string UndecoratedName(const std::string& name) {
    if (name.size() < 4 || name[0] != '_') return name;
    std::size_t at = name.rfind('@');
    if (at == std::string::npos || at < 2 || at + 1 == name.size()) return name;
    for (std::size_t i = at + 1; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return name;
    return name.substr(1, at - 1);
}
