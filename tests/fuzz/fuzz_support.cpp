/*
 * Provides the fuzz targets' shared helpers: a scratch file per extension, a lazily built test
 * photograph, and a cut at the first zero byte to give C-style text.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unistd.h>

namespace fuzz {

std::string WriteScratch(const std::uint8_t* data, std::size_t size, const char* extension) {
    // The path is made once per extension and reused on every run. The process id keeps parallel
    // fuzzing processes from sharing one file.
    static std::map<std::string, std::string> paths;
    std::string& path = paths[extension];
    if (path.empty()) {
        const char* folder = std::getenv("TMPDIR");
        path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/ombrina-fuzz-" +
               std::to_string(::getpid()) + extension;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return std::string();
    const bool written = std::fwrite(data, 1, size, file) == size;
    // fclose is checked too, so a failed flush also gives an empty path.
    return std::fclose(file) == 0 && written ? path : std::string();
}

Bitmap24* SmallPhoto() {
    // The lambda runs only on the first call. Every later call returns the same photograph, which
    // is never freed.
    static Bitmap24* photo = [] {
        Bitmap24* p = CreateBitmap24();
        if (p == nullptr || !p->Create(96, 72)) std::abort();
        for (int y = 0; y < p->Height(); ++y)
            for (int x = 0; x < p->Width() * 3; ++x)
                p->GetRows()[y][x] = static_cast<std::uint8_t>((x * 7) ^ (y * 13));
        return p;
    }();
    return photo;
}

std::string AsText(const std::uint8_t* data, std::size_t size) {
    // With no zero byte, all size bytes are kept.
    const void* zero = std::memchr(data, 0, size);
    return std::string(reinterpret_cast<const char*>(data),
                       zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : size);
}

}  // namespace fuzz
