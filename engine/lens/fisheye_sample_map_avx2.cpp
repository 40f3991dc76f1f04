// Eight output pixels at a time from the fisheye sample map. The blend is the scalar formula
// regrouped without intermediate rounding: ((p00·(256−fx) + p10·fx)·(256−fy) + (p01·(256−fx) +
// p11·fx)·fy) >> 16, so the pixels are the scalar ones bit for bit.
#include "lens/fisheye_sample_map.h"
#include "picture/pixel_simd.h"

#include <immintrin.h>

#include <cstring>

using pixel_simd::BlendRows;
using pixel_simd::Horizontal;
using pixel_simd::StoreEight;

namespace sample_map_simd {

namespace {

// Pixels ahead whose photo lines are fetched early (measured: 32 … 256 gain alike, about a fifth).
constexpr int kPrefetchAhead = 64;

__attribute__((target("avx2"))) void RowAvx2(const std::uint32_t* offsets, const std::uint16_t* fractions, int count,
                                             const PhotoBlock& photo, std::uint8_t* out) {
    const __m256i byteMask = _mm256_set1_epi32(0x00FF00FF);
    const __m256i lowHalf = _mm256_set1_epi32(0x0000FFFF);
    const __m256i low8 = _mm256_set1_epi32(255);
    const __m256i full = _mm256_set1_epi32(256 | 256 << 16);
    const __m256i outside = _mm256_set1_epi32(static_cast<int>(FisheyeSampleMap::kOutside));
    const int* base = reinterpret_cast<const int*>(photo.base);
    // The right-hand pixel is read from two bytes on and shifted down: four bytes from three on
    // would reach one byte past the last pixel of the photo's top row.
    const int* right = reinterpret_cast<const int*>(photo.base + 2);
    const int* below = reinterpret_cast<const int*>(photo.base + photo.stride);
    const int* belowRight = reinterpret_cast<const int*>(photo.base + photo.stride + 2);
    int n = 0;
    for (; n + 8 <= count; n += 8, out += 24) {
        // The gathers wait on the photo's memory; the map says where the row goes next, so the
        // lines a little further on are fetched ahead (neighbours share them: one pixel in eight).
        if (n + kPrefetchAhead < count) {
            const std::uint32_t next = offsets[n + kPrefetchAhead];
            if (next != FisheyeSampleMap::kOutside) {
                _mm_prefetch(reinterpret_cast<const char*>(photo.base + next), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(photo.base + next + photo.stride), _MM_HINT_T0);
            }
        }
        const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + n));
        const __m256i isOutside = _mm256_cmpeq_epi32(raw, outside);
        // Outside pixels read the photo's first bytes and are cleared afterwards.
        const __m256i offset = _mm256_andnot_si256(isOutside, raw);
        const __m256i p00 = _mm256_i32gather_epi32(base, offset, 1);
        const __m256i p10 = _mm256_srli_epi32(_mm256_i32gather_epi32(right, offset, 1), 8);
        const __m256i p01 = _mm256_i32gather_epi32(below, offset, 1);
        const __m256i p11 = _mm256_srli_epi32(_mm256_i32gather_epi32(belowRight, offset, 1), 8);
        const __m256i f = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fractions + n)));
        // 8-bit fractions, repeated in both 16-bit halves of each lane.
        const __m256i fx = _mm256_and_si256(f, low8);
        const __m256i fy = _mm256_srli_epi32(f, 8);
        const __m256i wx1 = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
        const __m256i wy1 = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
        const __m256i wx0 = _mm256_sub_epi16(full, wx1);
        const __m256i wy0 = _mm256_sub_epi16(full, wy1);
        // Blue and red share a lane (low and high half), green has one of its own.
        const __m256i topBR = Horizontal(_mm256_and_si256(p00, byteMask), _mm256_and_si256(p10, byteMask), wx0, wx1);
        const __m256i botBR = Horizontal(_mm256_and_si256(p01, byteMask), _mm256_and_si256(p11, byteMask), wx0, wx1);
        const __m256i topG = Horizontal(_mm256_and_si256(_mm256_srli_epi32(p00, 8), byteMask),
                                        _mm256_and_si256(_mm256_srli_epi32(p10, 8), byteMask), wx0, wx1);
        const __m256i botG = Horizontal(_mm256_and_si256(_mm256_srli_epi32(p01, 8), byteMask),
                                        _mm256_and_si256(_mm256_srli_epi32(p11, 8), byteMask), wx0, wx1);
        const __m256i br = BlendRows(topBR, botBR, wy0, wy1);
        const __m256i g = _mm256_and_si256(BlendRows(topG, botG, wy0, wy1), lowHalf);
        const __m256i bgrx = _mm256_or_si256(br, _mm256_slli_epi32(g, 8));
        StoreEight(_mm256_andnot_si256(isOutside, bgrx), out);
    }
    for (; n < count; ++n, out += 3) ApplyFisheyeSampleMapPixel(offsets[n], fractions[n], photo, out);
}

}  // namespace

bool Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

void ApplyRowAvx2(const std::uint32_t* offsets, const std::uint16_t* fractions, int count, const PhotoBlock& photo,
                  std::uint8_t* out) {
    RowAvx2(offsets, fractions, count, photo, out);
}

}  // namespace sample_map_simd
