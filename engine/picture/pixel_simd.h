// AVX2 building blocks shared by the vector pixel kernels (the view renderer's segments, the round
// lens rows, the batch sample map): storing eight pixels and the two halves of a bilinear blend in
// 16-bit lanes. Each function carries its own target, so callers need no special compile flags; they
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

}  // namespace pixel_simd
