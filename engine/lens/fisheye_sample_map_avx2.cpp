// Eight output pixels at a time from the fisheye sample map, blended as the scalar formula regrouped
// without intermediate rounding (pixel_simd.h), so the pixels are the scalar ones bit for bit.
#include "lens/fisheye_sample_map.h"
#include "picture/pixel_simd.h"

#include <immintrin.h>

#include <cstring>

using pixel_simd::BilinearEight;
using pixel_simd::StoreEight;

namespace sample_map_simd {

namespace {

// Pixels ahead whose photo lines are fetched early (measured: 32 … 256 gain alike, about a fifth).
constexpr int kPrefetchAhead = 64;

__attribute__((target("avx2"))) void RowAvx2(const std::uint32_t* offsets, const std::uint16_t* fractions, int count,
                                             const PhotoBlock& photo, std::uint8_t* out) {
    const __m256i low8 = _mm256_set1_epi32(255);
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
        const __m256i bgrx = BilinearEight(p00, p10, p01, p11, _mm256_and_si256(f, low8), _mm256_srli_epi32(f, 8));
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
