/*
 * Writes runs of 3-byte pixels sampled from a picture at positions that step linearly in 14.18
 * fixed point, either bilinear or nearest. Each AVX2 routine forms eight positions per pass and
 * turns them into byte offsets row·stride + 3·column. It gathers a 32-bit word at each offset and
 * stores 24 output bytes. The count % 8 pixels left over go through scalar forms that use the same
 * arithmetic. Available caches the processor check, and the two public entry points forward to the
 * AVX2 routines.
 */
#include "view/view_draw_simd.h"
#include "picture/pixel_simd.h"

#include <immintrin.h>

#include <cstring>

using pixel_simd::BilinearEight;
using pixel_simd::StoreEight;

namespace view_simd {

namespace {

// The integer pixel is the top 14 bits: 3.25 pixels is 3·2^18 + 2^16, and 3·2^18 + 2^16 >> 18
// gives column 3.
constexpr int kShift = 18;        // integer pixel: position >> 18
// Takes bits 17..10, the top eight fraction bits: for 3.25 pixels, (x >> 10) & 255 = 64.
constexpr int kFractionShift = 10;  // 8-bit fraction: (position >> 10) & 255

// The scalar forms, for the pixels that do not fill a group of eight.
inline void BilinearPixel(const Source& s, std::int32_t x, std::int32_t y, std::uint8_t* out) {
    const std::int32_t ix = x >> kShift, iy = y >> kShift;
    const std::uint32_t fx = (x >> kFractionShift) & 255, fy = (y >> kFractionShift) & 255;
    const std::uint8_t* p0 = s.base + iy * s.stride + ix * 3;
    // The neighbouring row is one stride further in memory, and p0[c + 3] is the next pixel to the
    // right.
    const std::uint8_t* p1 = p0 + s.stride;
    for (int c = 0; c < 3; ++c) {
        // Each pair of weights sums to 256, so the result is at most 255·65536 before >> 16
        // truncates it. With fx = 128, fy = 0 and values 10 and 20, top = 3840 and (3840·256) >>
        // 16 = 15.
        const std::uint32_t top = p0[c] * (256 - fx) + p0[c + 3] * fx;
        const std::uint32_t bottom = p1[c] * (256 - fx) + p1[c + 3] * fx;
        out[c] = static_cast<std::uint8_t>((top * (256 - fy) + bottom * fy) >> 16);
    }
}

inline void NearestPixel(const Source& s, std::int32_t x, std::int32_t y, std::uint8_t* out) {
    // Adding bit 17, the half-pixel bit, rounds to the nearest pixel: 1.5 pixels (3·2^17) gives 1
    // + 1 = 2, while 1.25 gives 1.
    const std::int32_t ix = (x >> kShift) + ((x >> (kShift - 1)) & 1);
    const std::int32_t iy = (y >> kShift) + ((y >> (kShift - 1)) & 1);
    std::memcpy(out, s.base + iy * s.stride + ix * 3, 3);
}

// Positions of eight consecutive pixels.
struct Positions {
    __m256i x, y;
};
// Lane i holds start + i·step, using the lane offsets computed once per segment.
__attribute__((target("avx2"))) inline Positions EightPositions(std::int32_t x, std::int32_t y, __m256i laneX,
                                                                 __m256i laneY) {
    return {_mm256_add_epi32(_mm256_set1_epi32(x), laneX), _mm256_add_epi32(_mm256_set1_epi32(y), laneY)};
}

__attribute__((target("avx2"))) void BilinearAvx2(const Source& s, std::int32_t x, std::int32_t y, std::int32_t stepX,
                                                  std::int32_t stepY, int count, std::uint8_t* out) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i laneX = _mm256_mullo_epi32(lane, _mm256_set1_epi32(stepX));
    const __m256i laneY = _mm256_mullo_epi32(lane, _mm256_set1_epi32(stepY));
    const __m256i stride = _mm256_set1_epi32(s.stride);
    // The four bases differ by 3 bytes (right neighbour) and by one stride (next row), so one
    // offset vector serves all four corners.
    const auto* base = reinterpret_cast<const int*>(s.base);
    const auto* right = reinterpret_cast<const int*>(s.base + 3);
    const auto* below = reinterpret_cast<const int*>(s.base + s.stride);
    const auto* belowRight = reinterpret_cast<const int*>(s.base + s.stride + 3);
    int n = 0;
    for (; n + 8 <= count; n += 8, out += 24) {
        // Each group's start is recomputed from n rather than carried over from the previous
        // group.
        const Positions p = EightPositions(x + n * stepX, y + n * stepY, laneX, laneY);
        // The caller keeps positions non-negative, so this logical shift agrees with the scalar
        // arithmetic shift.
        const __m256i ix = _mm256_srli_epi32(p.x, kShift);
        const __m256i iy = _mm256_srli_epi32(p.y, kShift);
        // ix·3 is formed as ix + ix + ix. The offsets are in bytes because the gathers use scale
        // 1.
        const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(iy, stride),
                                                _mm256_add_epi32(ix, _mm256_add_epi32(ix, ix)));
        // Each gather loads the four bytes starting at that pixel.
        const __m256i p00 = _mm256_i32gather_epi32(base, offset, 1);
        const __m256i p10 = _mm256_i32gather_epi32(right, offset, 1);
        const __m256i p01 = _mm256_i32gather_epi32(below, offset, 1);
        const __m256i p11 = _mm256_i32gather_epi32(belowRight, offset, 1);
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(p.x, kFractionShift), _mm256_set1_epi32(255));
        const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(p.y, kFractionShift), _mm256_set1_epi32(255));
        StoreEight(BilinearEight(p00, p10, p01, p11, fx, fy), out);
    }
    // The pixels that do not fill a group: count 13 gives one group of 8, then 5 scalar pixels.
    for (; n < count; ++n, out += 3) BilinearPixel(s, x + n * stepX, y + n * stepY, out);
}

__attribute__((target("avx2"))) void NearestAvx2(const Source& s, std::int32_t x, std::int32_t y, std::int32_t stepX,
                                                 std::int32_t stepY, int count, std::uint8_t* out) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i laneX = _mm256_mullo_epi32(lane, _mm256_set1_epi32(stepX));
    const __m256i laneY = _mm256_mullo_epi32(lane, _mm256_set1_epi32(stepY));
    const __m256i stride = _mm256_set1_epi32(s.stride);
    const __m256i one = _mm256_set1_epi32(1);
    const auto* base = reinterpret_cast<const int*>(s.base);
    int n = 0;
    for (; n + 8 <= count; n += 8, out += 24) {
        const Positions p = EightPositions(x + n * stepX, y + n * stepY, laneX, laneY);
        const __m256i ix = _mm256_add_epi32(_mm256_srli_epi32(p.x, kShift),
                                            _mm256_and_si256(_mm256_srli_epi32(p.x, kShift - 1), one));
        const __m256i iy = _mm256_add_epi32(_mm256_srli_epi32(p.y, kShift),
                                            _mm256_and_si256(_mm256_srli_epi32(p.y, kShift - 1), one));
        const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(iy, stride),
                                                _mm256_add_epi32(ix, _mm256_add_epi32(ix, ix)));
        StoreEight(_mm256_i32gather_epi32(base, offset, 1), out);
    }
    for (; n < count; ++n, out += 3) NearestPixel(s, x + n * stepX, y + n * stepY, out);
}

}  // namespace

bool Available() {
    // A function-local static, so the processor check runs only on the first call.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

void BilinearSegment(const Source& source, std::int32_t x, std::int32_t y, std::int32_t stepX, std::int32_t stepY,
                     int count, std::uint8_t* out) {
    // This executes AVX2 instructions with no check of its own, so Available() must be true before
    // calling.
    BilinearAvx2(source, x, y, stepX, stepY, count, out);
}

void NearestSegment(const Source& source, std::int32_t x, std::int32_t y, std::int32_t stepX, std::int32_t stepY,
                    int count, std::uint8_t* out) {
    NearestAvx2(source, x, y, stepX, stepY, count, out);
}

}  // namespace view_simd
