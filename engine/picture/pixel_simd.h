// AVX2 building blocks shared by the vector pixel kernels (the view renderer's segments, the round
// lens rows, the batch sample map): storing eight pixels and the two halves of a bilinear blend in
// 16-bit lanes. Each function carries its own target, so callers need no compile flags of their own; they
// must only be reached once the processor is known to have AVX2.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace pixel_simd {

// Stores eight blue-green-red-x pixels as 24 bytes, exactly, without touching what follows.
__attribute__((target("avx2"))) inline void StoreEight(__m256i bgrx, std::uint8_t* out) {
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i packed = _mm256_shuffle_epi8(bgrx, pack);
    const __m128i low = _mm256_castsi256_si128(packed);
    const __m128i high = _mm256_extracti128_si256(packed, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low);
    const std::int32_t lowTail = _mm_extract_epi32(low, 2);
    std::memcpy(out + 8, &lowTail, 4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 12), high);
    const std::int32_t highTail = _mm_extract_epi32(high, 2);
    std::memcpy(out + 20, &highTail, 4);
}

// (top·w0 + bottom·w1) >> 16 for 16-bit lanes, top and bottom below 2^16, w0 + w1 = 256: the high
// halves of both products plus the carry out of their low halves.
__attribute__((target("avx2"))) inline __m256i BlendRows(__m256i top, __m256i bottom, __m256i w0, __m256i w1) {
    const __m256i lowTop = _mm256_mullo_epi16(top, w0);
    const __m256i lowSum = _mm256_add_epi16(lowTop, _mm256_mullo_epi16(bottom, w1));
    const __m256i noCarry = _mm256_cmpeq_epi16(_mm256_max_epu16(lowSum, lowTop), lowSum);
    const __m256i high = _mm256_add_epi16(_mm256_mulhi_epu16(top, w0), _mm256_mulhi_epu16(bottom, w1));
    return _mm256_add_epi16(high, _mm256_add_epi16(_mm256_set1_epi16(1), noCarry));
}

// left·w0 + right·w1 for 16-bit lanes: below 2^16 since w0 + w1 = 256 and the pixels are bytes.
__attribute__((target("avx2"))) inline __m256i Horizontal(__m256i left, __m256i right, __m256i w0, __m256i w1) {
    return _mm256_add_epi16(_mm256_mullo_epi16(left, w0), _mm256_mullo_epi16(right, w1));
}

// Bilinear samples of eight pixels: the four corners of each lane's point as blue, green and red
// in their low three bytes (the top byte may hold anything), the 8-bit fractions fx and fy as whole
// lanes. Blue and red share a lane (low and high half), green has one of its own, so the blend is
// the scalar formula ((p00·(256−fx) + p10·fx)·(256−fy) + (p01·(256−fx) + p11·fx)·fy) >> 16 regrouped
// without intermediate rounding: its pixels bit for bit, with the top byte zero.
__attribute__((target("avx2"))) inline __m256i BilinearEight(__m256i p00, __m256i p10, __m256i p01, __m256i p11,
                                                             __m256i fx, __m256i fy) {
    const __m256i byteMask = _mm256_set1_epi32(0x00FF00FF);
    const __m256i full = _mm256_set1_epi32(256 | 256 << 16);
    // The fractions repeated in both 16-bit halves of each lane.
    const __m256i wx1 = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
    const __m256i wy1 = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
    const __m256i wx0 = _mm256_sub_epi16(full, wx1);
    const __m256i wy0 = _mm256_sub_epi16(full, wy1);
    const __m256i topBR = Horizontal(_mm256_and_si256(p00, byteMask), _mm256_and_si256(p10, byteMask), wx0, wx1);
    const __m256i botBR = Horizontal(_mm256_and_si256(p01, byteMask), _mm256_and_si256(p11, byteMask), wx0, wx1);
    const __m256i topG = Horizontal(_mm256_and_si256(_mm256_srli_epi32(p00, 8), byteMask),
                                    _mm256_and_si256(_mm256_srli_epi32(p10, 8), byteMask), wx0, wx1);
    const __m256i botG = Horizontal(_mm256_and_si256(_mm256_srli_epi32(p01, 8), byteMask),
                                    _mm256_and_si256(_mm256_srli_epi32(p11, 8), byteMask), wx0, wx1);
    const __m256i br = BlendRows(topBR, botBR, wy0, wy1);
    const __m256i g = _mm256_and_si256(BlendRows(topG, botG, wy0, wy1), _mm256_set1_epi32(0x0000FFFF));
    return _mm256_or_si256(br, _mm256_slli_epi32(g, 8));
}

}  // namespace pixel_simd
