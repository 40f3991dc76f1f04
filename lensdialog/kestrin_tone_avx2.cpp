// The Kestrin pixel kernel eight pixels at a time. Same formulas as KestrinRowFast: the two integer
// quotients come from single-precision division (numerators below 2^16 and divisors below 256 keep
// floor(x / d) exact: a quotient that is not whole lies at least 1/255 from the next integer, far
// beyond the rounding error), the middle channel from the same double expression.
#include "kestrin_tone.h"

#include "kestrin_tone_tables.h"

#include <immintrin.h>

#include <cstring>

namespace corvato {

bool KestrinAvx2Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

namespace {

using namespace kestrin_tables;

// The channel order of each comparison code as one 32-bit word: largest | middle << 8 |
// smallest << 16 | rising << 24.
constexpr int PackedOrder(int code) {
    return kOrders[code].largest | kOrders[code].middle << 8 | kOrders[code].smallest << 16 | kOrders[code].rising << 24;
}

}  // namespace

__attribute__((target("avx2"))) void KestrinRowAvx2(std::uint8_t* row, int width, const KestrinTone& tone) {
    // Byte positions of blue, green and red of four pixels within each 128-bit half.
    const __m256i pickBlue = _mm256_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1,  //
                                              0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1);
    const __m256i pickGreen = _mm256_setr_epi8(1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1,  //
                                               1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1);
    const __m256i pickRed = _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1,  //
                                             2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    const __m256i packPixels = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                                0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i orders = _mm256_setr_epi32(PackedOrder(0), PackedOrder(1), PackedOrder(2), PackedOrder(3),
                                             PackedOrder(4), PackedOrder(5), PackedOrder(6), PackedOrder(7));
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256d oneDouble = _mm256_set1_pd(1.0);
    const __m256d saturationScale = _mm256_set1_pd(1.0 / 256.0);
    const __m256d allLanes = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const double* factors = kMiddleFactor[0].data();  // [rising · 61 + u]
    static_assert(sizeof(kMiddleFactor) == 122 * sizeof(double));

    int x = 0;
    // Each step loads 28 bytes from its first pixel: stop while two pixels of the row remain beyond.
    for (; x + 10 <= width; x += 8) {
        std::uint8_t* px = row + 3 * x;
        const __m256i raw = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 12)), 1);
        const __m256i b = _mm256_shuffle_epi8(raw, pickBlue);
        const __m256i g = _mm256_shuffle_epi8(raw, pickGreen);
        const __m256i r = _mm256_shuffle_epi8(raw, pickRed);
        const __m256i v = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
        const __m256i m = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
        const __m256i mid = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(r, g), b), v), m);

        // Code (R ≥ G) | (R ≥ B) << 1 | (G ≥ B) << 2; "a ≥ b" is 1 + (b > a ? −1 : 0).
        const __m256i rg = _mm256_add_epi32(one, _mm256_cmpgt_epi32(g, r));
        const __m256i rb = _mm256_add_epi32(one, _mm256_cmpgt_epi32(b, r));
        const __m256i gb = _mm256_add_epi32(one, _mm256_cmpgt_epi32(b, g));
        const __m256i code = _mm256_or_si256(rg, _mm256_or_si256(_mm256_slli_epi32(rb, 1), _mm256_slli_epi32(gb, 2)));
        const __m256i order = _mm256_permutevar8x32_epi32(orders, code);

        const __m256i spread = _mm256_sub_epi32(v, m);
        const __m256i chroma = _mm256_i32gather_epi32(tone.chromaWide.data(), v, 4);
        const __m256i s = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi32(chroma, spread)),
                                                            _mm256_cvtepi32_ps(_mm256_max_epi32(v, one))));
        const __m256i u = _mm256_cvttps_epi32(
            _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi32(_mm256_sub_epi32(mid, m), _mm256_set1_epi32(60))),
                          _mm256_cvtepi32_ps(_mm256_max_epi32(spread, one))));
        const __m256i nv = _mm256_i32gather_epi32(tone.lutWide.data(), v, 4);
        const __m256i low = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(_mm256_set1_epi32(256), s), nv), 8);

        // Middle channel: trunc((1 − factor · s / 256) · V') in double, four lanes at a time.
        const __m256i factorIndex =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(order, 24), _mm256_set1_epi32(61)), u);
        __m128i middleHalves[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i index = half == 0 ? _mm256_castsi256_si128(factorIndex) : _mm256_extracti128_si256(factorIndex, 1);
            const __m128i sHalf = half == 0 ? _mm256_castsi256_si128(s) : _mm256_extracti128_si256(s, 1);
            const __m128i nvHalf = half == 0 ? _mm256_castsi256_si128(nv) : _mm256_extracti128_si256(nv, 1);
            // The masked form with a zero source: the plain one trips gcc 12's uninitialised-use check.
            const __m256d factor = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), factors, index, allLanes, 8);
            const __m256d fraction = _mm256_mul_pd(_mm256_cvtepi32_pd(sHalf), saturationScale);
            const __m256d value =
                _mm256_mul_pd(_mm256_sub_pd(oneDouble, _mm256_mul_pd(factor, fraction)), _mm256_cvtepi32_pd(nvHalf));
            middleHalves[half] = _mm256_cvttpd_epi32(value);
        }
        const __m256i middle = _mm256_set_m128i(middleHalves[1], middleHalves[0]);

        // Each output channel takes V', the middle value or the low value by its place in the order.
        const __m256i largestAt = _mm256_and_si256(order, byteMask);
        const __m256i middleAt = _mm256_and_si256(_mm256_srli_epi32(order, 8), byteMask);
        __m256i word = _mm256_setzero_si256();
        for (int channel = 0; channel < 3; ++channel) {
            const __m256i at = _mm256_set1_epi32(channel);
            const __m256i out = _mm256_blendv_epi8(_mm256_blendv_epi8(low, middle, _mm256_cmpeq_epi32(middleAt, at)), nv,
                                                   _mm256_cmpeq_epi32(largestAt, at));
            word = _mm256_or_si256(word, _mm256_sllv_epi32(out, _mm256_set1_epi32(8 * channel)));
        }
        const __m256i packed = _mm256_shuffle_epi8(word, packPixels);
        alignas(32) std::uint8_t bytes[32];
        _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), packed);
        std::memcpy(px, bytes, 12);
        std::memcpy(px + 12, bytes + 16, 12);
    }
    KestrinRowFast(row + 3 * x, width - x, tone);
}

}  // namespace corvato
