// The fisheye row kernel in AVX2, four column offsets at a time.
//
// Every source position is the scalar kernel's, bit for bit: the direction and offset are the same
// sequence of double multiplications, additions, square roots and divisions lane by lane (each
// correctly rounded, and this file is compiled without contraction into fused multiply-adds, which
// would round once where the scalar kernel rounds twice), and the angle from the axis and the
// radius curve come from the same std::acos and LensCurve::Evaluate calls per lane. The bilinear
// weights and sums are the scalar kernel's integers. So the pixels are equal without any tolerance
// to guard; only the photo reads and the pixel stores are gathered and packed differently.
#include "lens/lens_conversion_fisheye_point.h"
#include "lens/lens_conversion_kernels.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace {

using fisheye_point::Row;

constexpr int kLanes = 4;

// One colour channel of four bilinear samples from the two pixel pairs (blue, green, red, blue,
// green, red from byte 0) of the top and bottom lines.
template <int kChannel>
__attribute__((target("avx2"))) inline __m256i Channel(__m256i top, __m256i bottom, __m256i w00, __m256i w10,
                                                       __m256i w01, __m256i w11) {
    const __m256i byte = _mm256_set1_epi64x(0xFF);
    const __m256i b00 = _mm256_and_si256(_mm256_srli_epi64(top, 8 * kChannel), byte);
    const __m256i b10 = _mm256_and_si256(_mm256_srli_epi64(top, 8 * (kChannel + 3)), byte);
    const __m256i b01 = _mm256_and_si256(_mm256_srli_epi64(bottom, 8 * kChannel), byte);
    const __m256i b11 = _mm256_and_si256(_mm256_srli_epi64(bottom, 8 * (kChannel + 3)), byte);
    const __m256i sum = _mm256_add_epi64(_mm256_add_epi64(_mm256_mul_epu32(b00, w00), _mm256_mul_epu32(b10, w10)),
                                         _mm256_add_epi64(_mm256_mul_epu32(b01, w01), _mm256_mul_epu32(b11, w11)));
    return _mm256_srli_epi64(sum, 16);
}

// Bilinear samples at four photo points: lane j holds point j's blue, green and red in its low three
// bytes, black for a point outside [0, w − 1) × [0, h − 1). The photo must be at least 3 pixels wide
// and 2 high.
__attribute__((target("avx2"))) inline __m256i SampleFour(const PixelRows& photo, __m256d px, __m256d py) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d inside = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(px, zero, _CMP_GE_OQ), _mm256_cmp_pd(py, zero, _CMP_GE_OQ)),
        _mm256_and_pd(_mm256_cmp_pd(px, _mm256_set1_pd(photo.width - 1), _CMP_LT_OQ),
                      _mm256_cmp_pd(py, _mm256_set1_pd(photo.height - 1), _CMP_LT_OQ)));
    // Points outside are read at (0, 0), which every such photo has, and blackened at the end.
    px = _mm256_and_pd(px, inside);
    py = _mm256_and_pd(py, inside);
    const __m128i ix = _mm256_cvttpd_epi32(px), iy = _mm256_cvttpd_epi32(py);
    const __m256d scale = _mm256_set1_pd(fisheye_point::kWeightScale);
    const __m256i fx = _mm256_cvtepi32_epi64(
        _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(px, _mm256_cvtepi32_pd(ix)), scale)));
    const __m256i fy = _mm256_cvtepi32_epi64(
        _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(py, _mm256_cvtepi32_pd(iy)), scale)));

    // The two pixels of a line are read as one 8-byte word that ends with the right pixel (or, in
    // column 0, starts with the left one), so no read leaves its row: 3·ix + 6 ≤ 3·w for ix ≤ w − 2,
    // and 8 ≤ 3·w from 3 pixels up. The word is shifted so that the left pixel's blue is byte 0.
    const __m128i notFirst = _mm_cmpgt_epi32(ix, _mm_setzero_si128());
    const __m128i start =
        _mm_and_si128(_mm_sub_epi32(_mm_add_epi32(ix, _mm_add_epi32(ix, ix)), _mm_set1_epi32(2)), notFirst);
    const __m256i startWide = _mm256_cvtepi32_epi64(start);
    const __m256i shift = _mm256_and_si256(_mm256_cvtepi32_epi64(notFirst), _mm256_set1_epi64x(16));
    const long long* rowTable = reinterpret_cast<const long long*>(photo.rows);
    const __m256i topAddress = _mm256_add_epi64(_mm256_i32gather_epi64(rowTable, iy, 8), startWide);
    const __m256i bottomAddress = _mm256_add_epi64(_mm256_i32gather_epi64(rowTable + 1, iy, 8), startWide);
    const long long* const absolute = nullptr;  // the gathers below take whole addresses
    const __m256i top = _mm256_srlv_epi64(_mm256_i64gather_epi64(absolute, topAddress, 1), shift);
    const __m256i bottom = _mm256_srlv_epi64(_mm256_i64gather_epi64(absolute, bottomAddress, 1), shift);

    // The scalar kernel's weights and sums: at most 255 · 2^16, so 32-bit products are exact.
    const __m256i full = _mm256_set1_epi64x(256);
    const __m256i gx = _mm256_sub_epi64(full, fx), gy = _mm256_sub_epi64(full, fy);
    const __m256i w00 = _mm256_mul_epu32(gx, gy), w10 = _mm256_mul_epu32(fx, gy);
    const __m256i w01 = _mm256_mul_epu32(gx, fy), w11 = _mm256_mul_epu32(fx, fy);
    const __m256i pixel = _mm256_or_si256(
        Channel<0>(top, bottom, w00, w10, w01, w11),
        _mm256_or_si256(_mm256_slli_epi64(Channel<1>(top, bottom, w00, w10, w01, w11), 8),
                        _mm256_slli_epi64(Channel<2>(top, bottom, w00, w10, w01, w11), 16)));
    return _mm256_and_si256(pixel, _mm256_castpd_si256(inside));
}

// Stores four sampled pixels at the columns first, first + step, … (step ±1) of a line, skipping
// columns off the picture.
__attribute__((target("avx2"))) inline void StoreFour(__m256i pixels, std::uint8_t* line, int first, int step,
                                                      int width) {
    const __m128i packed =
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(pixels, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    const int last = first + step * (kLanes - 1);
    const int lowest = step > 0 ? first : last;
    if (lowest >= 0 && lowest + kLanes - 1 < width) {
        // One run of 12 bytes, the lanes in memory order.
        const __m128i order = step > 0 ? _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1)
                                       : _mm_setr_epi8(12, 13, 14, 8, 9, 10, 4, 5, 6, 0, 1, 2, -1, -1, -1, -1);
        const __m128i bytes = _mm_shuffle_epi8(packed, order);
        const std::uint64_t low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(bytes));
        const std::uint32_t high = static_cast<std::uint32_t>(_mm_extract_epi32(bytes, 2));
        std::uint8_t* out = line + static_cast<std::ptrdiff_t>(lowest) * 3;
        std::memcpy(out, &low, 8);
        std::memcpy(out + 8, &high, 4);
        return;
    }
    alignas(16) std::uint32_t lanes[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), packed);
    for (int j = 0; j < kLanes; ++j) {
        const int column = first + step * j;
        if (fisheye_point::IndexInside(column, width))
            std::memcpy(line + static_cast<std::ptrdiff_t>(column) * 3, &lanes[j], 3);
    }
}

// True when one of the columns first, first + step, … lies on the picture.
inline bool AnyInside(int first, int step, int width) {
    const int last = first + step * (kLanes - 1);
    const int lowest = step > 0 ? first : last, highest = step > 0 ? last : first;
    return highest >= 0 && lowest < width;
}

__attribute__((target("avx2"))) void RowsAvx2(const FisheyeMapping& m, const PixelRows& photo,
                                              const PixelRows& destination, int offsetBegin, int offsetEnd) {
    const int kEnd = fisheye_point::KEnd(m);
    const int C = m.axisColumn, W = m.width;
    const __m256d centerX = _mm256_set1_pd(m.centerX), centerY = _mm256_set1_pd(m.centerY);
    const __m256d sign = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd();
    for (int i = offsetBegin; i < offsetEnd; ++i) {
        Row row;
        if (!fisheye_point::BeginRow(m, destination, i, row)) continue;
        const __m256d ce = _mm256_set1_pd(row.ce), se = _mm256_set1_pd(row.se);
        const __m256d se2 = _mm256_set1_pd(row.se2), uyZero = _mm256_set1_pd(row.uyZero);
        int k = 0;
        for (; k + kLanes <= kEnd; k += kLanes) {
            const int right = C + k, left = C - k;
            const bool anyRight = AnyInside(right, 1, W), anyLeft = AnyInside(left, -1, W);
            const __m256d a = _mm256_mul_pd(ce, _mm256_loadu_pd(m.sinTable + k));
            const __m256d rho = _mm256_sqrt_pd(_mm256_add_pd(se2, _mm256_mul_pd(a, a)));
            // On the axis column the direction is straight up or down, as in the scalar kernel.
            const __m256d onAxis = _mm256_cmp_pd(rho, zero, _CMP_EQ_OQ);
            const __m256d ux = _mm256_andnot_pd(onAxis, _mm256_div_pd(a, rho));
            const __m256d uy = _mm256_blendv_pd(_mm256_div_pd(se, rho), uyZero, onAxis);
            alignas(32) double cosine[kLanes], radius[kLanes];
            _mm256_store_pd(cosine, _mm256_mul_pd(ce, _mm256_loadu_pd(m.cosTable + k)));
            for (int j = 0; j < kLanes; ++j) radius[j] = fisheye_point::RadiusAt(m, std::acos(cosine[j]));
            const __m256d r = _mm256_load_pd(radius);
            const __m256d dy = _mm256_mul_pd(r, uy), dx = _mm256_xor_pd(_mm256_mul_pd(r, ux), sign);
            const __m256d xRight = _mm256_add_pd(centerX, dx), xLeft = _mm256_sub_pd(centerX, dx);
            if (row.up) {
                const __m256d y = _mm256_add_pd(centerY, dy);
                if (anyRight) StoreFour(SampleFour(photo, xRight, y), row.up, right, 1, W);
                if (anyLeft) StoreFour(SampleFour(photo, xLeft, y), row.up, left, -1, W);
            }
            if (row.down) {
                const __m256d y = _mm256_sub_pd(centerY, dy);
                if (anyRight) StoreFour(SampleFour(photo, xRight, y), row.down, right, 1, W);
                if (anyLeft) StoreFour(SampleFour(photo, xLeft, y), row.down, left, -1, W);
            }
        }
        for (; k < kEnd; ++k) fisheye_point::ConvertPoint(m, photo, row, k);
    }
}

}  // namespace

bool FisheyeAvx2Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

void ConvertFisheyeRowsAvx2(const FisheyeMapping& m, const PixelRows& photo, const PixelRows& destination,
                            int offsetBegin, int offsetEnd) {
    // The paired reads need a photo at least 3 pixels wide and 2 high; smaller ones are all edge.
    if (photo.width < 3 || photo.height < 2) {
        ConvertFisheyeRows(m, photo, destination, offsetBegin, offsetEnd);
        return;
    }
    RowsAvx2(m, photo, destination, offsetBegin, offsetEnd);
}
