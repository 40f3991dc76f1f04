// The fisheye conversion's sampling worked out once: for every output pixel, the photo position
// (as a byte offset) and the two 8-bit fractions that the fisheye kernel computes for it. A batch
// of photographs of one size under one lens placement then pays for the trigonometry once and
// afterwards only reads and blends pixels.
//
// The map is built by the same sequence of double operations as ConvertFisheyeRows, so applying
// it gives the kernel's pixels exactly; points outside the photo are black, as in the kernel.
#pragma once

#include "lens/lens_conversion_kernels.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A photo as one block of memory: memory row j at base + j·stride (row 0 = bottom line).
struct PhotoBlock {
    const std::uint8_t* base = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
};

// The block of a photo whose rows lie evenly spaced upwards in memory; base is null for any other
// row table (the map's offsets could not address it).
PhotoBlock BlockOf(const PixelRows& photo);

struct FisheyeSampleMap {
    // The offset of a pixel whose sample point lies outside the photo: it is written black.
    static constexpr std::uint32_t kOutside = 0xFFFFFFFFu;

    int width = 0;  // output picture
    int height = 0;
    int photoWidth = 0;  // the photo layout the offsets address
    int photoHeight = 0;
    std::ptrdiff_t photoStride = 0;
    // Per output pixel, in memory order (memory row · width + column): the byte offset of the
    // lower-left of the four photo pixels from the photo's row 0, and fx | fy << 8.
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint16_t> fractions;

    // True when the map addresses photos laid out as `photo`.
    bool Fits(const PhotoBlock& photo) const {
        return photo.base != nullptr && photo.width == photoWidth && photo.height == photoHeight &&
               photo.stride == photoStride;
    }
};

// The bytes a map for a width × height picture holds.
std::uint64_t FisheyeSampleMapBytes(int width, int height);

// Fills `map` with what ConvertFisheyeRows samples for `mapping` on a photo laid out as `photo`
// (only its size and stride are read). False, with `map` empty, when the memory cannot be had or
// the photo is too large for the offsets (more than 2 GB).
bool BuildFisheyeSampleMap(const FisheyeMapping& mapping, const PhotoBlock& photo, FisheyeSampleMap& map);

// Writes memory rows [rowBegin, rowEnd) of `destination` (the map's size) from `photo` (laid out as
// the map says: map.Fits(photo)). The vector form where the processor has AVX2.
void ApplyFisheyeSampleMap(const FisheyeSampleMap& map, const PhotoBlock& photo, const PixelRows& destination,
                           int rowBegin, int rowEnd);
// The portable form, one pixel at a time.
void ApplyFisheyeSampleMapScalar(const FisheyeSampleMap& map, const PhotoBlock& photo,
                                 const PixelRows& destination, int rowBegin, int rowEnd);

// One output pixel from its map entry.
inline void ApplyFisheyeSampleMapPixel(std::uint32_t offset, std::uint16_t fraction, const PhotoBlock& photo,
                                       std::uint8_t* out) {
    if (offset == FisheyeSampleMap::kOutside) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const std::uint32_t fx = fraction & 255u, fy = fraction >> 8;
    const std::uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
    const std::uint32_t w01 = (256 - fx) * fy, w11 = fx * fy;
    const std::uint8_t* b00 = photo.base + offset;
    const std::uint8_t* b01 = b00 + photo.stride;
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = static_cast<std::uint8_t>((b00[ch] * w00 + b00[ch + 3] * w10 + b01[ch] * w01 + b01[ch + 3] * w11) >>
                                            16);
}

namespace sample_map_simd {

// True when the processor has AVX2 (decided once).
bool Available();

// `count` output pixels from their offsets and fractions, eight at a time, the rest one by one.
void ApplyRowAvx2(const std::uint32_t* offsets, const std::uint16_t* fractions, int count, const PhotoBlock& photo,
                  std::uint8_t* out);

}  // namespace sample_map_simd
