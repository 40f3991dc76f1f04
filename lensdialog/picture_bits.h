// A 24-bit picture given as bare bits, width and height, checked once at the library boundary.
#pragma once

#include "picture/dib_section.h"

#include <cstddef>
#include <cstdint>

namespace corvato {

struct PictureBits {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;  // (width · 3 + 3) & ~3

    std::uint8_t* Row(int i) const { return bits + static_cast<std::size_t>(i) * stride; }
};

// False for null bits, a non-positive side, or a picture whose pixel memory would exceed the
// engine's cap (no photograph is that large, and the arithmetic of the kernels relies on it).
inline bool DescribePicture24(const std::uint8_t* bits, int width, int height, PictureBits& out) {
    out = PictureBits{};
    if (bits == nullptr || !DibSizeAllowed(width, height, 24)) return false;
    out.bits = const_cast<std::uint8_t*>(bits);
    out.width = width;
    out.height = height;
    out.stride = DibStride(width, 24);
    return true;
}

}  // namespace corvato
