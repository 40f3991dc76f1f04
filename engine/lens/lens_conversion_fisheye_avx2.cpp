// The fisheye row kernel in AVX2, four column offsets at a time, in tiles of rows and columns.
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

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using fisheye_point::Row;

constexpr int kLanes = 4;

// True when one of the columns first, first + step, … lies on the picture.
inline bool AnyInside(int first, int step, int width) {
    const int last = first + step * (kLanes - 1);
    const int lowest = step > 0 ? first : last, highest = step > 0 ? last : first;
    return highest >= 0 && lowest < width;
}

// The photo as one block of rows at a fixed distance, every byte reachable by a 32-bit offset from
// row 0: what the gathers need.
struct Photo {
    const std::uint8_t* base = nullptr;  // row 0
    int stride = 0;                      // bytes from a row to the next, either sign
    int width = 0;
    int height = 0;
};

// One colour channel of eight bilinear samples as 32-bit integers. The four corners hold whole
// pixels from byte 0 (left) or byte 1 (right); the weights are the scalar kernel's integers. Every
// product and partial sum is an integer below 255 · 2^16 < 2^24, so single precision holds them
// exactly in any order, and the sum is the scalar kernel's before its shift by 16.
template <int kChannel>
__attribute__((target("avx2"))) inline __m256i Channel(__m256i topLeft, __m256i topRight, __m256i bottomLeft,
                                                       __m256i bottomRight, __m256 w00, __m256 w10, __m256 w01,
                                                       __m256 w11) {
    const __m256i left = _mm256_setr_epi8(kChannel, -1, -1, -1, kChannel + 4, -1, -1, -1, kChannel + 8, -1, -1, -1,
                                          kChannel + 12, -1, -1, -1, kChannel, -1, -1, -1, kChannel + 4, -1, -1, -1,
                                          kChannel + 8, -1, -1, -1, kChannel + 12, -1, -1, -1);
    const __m256i right = _mm256_add_epi32(left, _mm256_set1_epi32(1));
    const __m256 b00 = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(topLeft, left));
    const __m256 b10 = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(topRight, right));
    const __m256 b01 = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(bottomLeft, left));
    const __m256 b11 = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(bottomRight, right));
    const __m256 sum = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(b00, w00), _mm256_mul_ps(b10, w10)),
                                     _mm256_add_ps(_mm256_mul_ps(b01, w01), _mm256_mul_ps(b11, w11)));
    return _mm256_srli_epi32(_mm256_cvttps_epi32(sum), 16);
}

// floor(256 · p) as a 32-bit integer, or INT_MIN where it does not fit. It decides everything the
// scalar kernel decides from p: trunc(p) = floor(p) is its top bits and the weight
// trunc((p − trunc(p)) · 256) its low 8 bits (p − trunc(p) and the product are exact), and
// p ≥ 0, p < n − 1 hold exactly when 0 ≤ floor(256 · p) < 256 · (n − 1).
__attribute__((target("avx2"))) inline __m128i FixedPoint(__m256d p) {
    const __m256d scaled = _mm256_mul_pd(p, _mm256_set1_pd(fisheye_point::kWeightScale));
    return _mm256_cvtpd_epi32(_mm256_round_pd(scaled, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}

// Bilinear samples at eight photo points (x, y) given as floor(256 · coordinate): lane j holds
// point j's blue, green and red in its low three bytes, black for a point outside
// [0, w − 1) × [0, h − 1).
__attribute__((target("avx2"))) inline __m256i SampleEight(const Photo& photo, __m256i x, __m256i y) {
    const __m256i none = _mm256_set1_epi32(-1);
    const __m256i endX = _mm256_set1_epi32((photo.width - 1) * 256), endY = _mm256_set1_epi32((photo.height - 1) * 256);
    const __m256i inside =
        _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(x, none), _mm256_cmpgt_epi32(endX, x)),
                         _mm256_and_si256(_mm256_cmpgt_epi32(y, none), _mm256_cmpgt_epi32(endY, y)));
    // Points outside are read at (0, 0), which every such photo has, and blackened at the end.
    x = _mm256_and_si256(x, inside);
    y = _mm256_and_si256(y, inside);
    const __m256i ix = _mm256_srli_epi32(x, 8), iy = _mm256_srli_epi32(y, 8);
    const __m256i weight = _mm256_set1_epi32(255);
    const __m256i fx = _mm256_and_si256(x, weight), fy = _mm256_and_si256(y, weight);
    // The left pixel is read as 4 bytes from its first, the right one as 4 bytes ending with its
    // last: neither read leaves the row, 3 · ix + 3 < 3 · (ix + 2) ≤ 3 · w.
    const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(iy, _mm256_set1_epi32(photo.stride)),
                                            _mm256_add_epi32(ix, _mm256_add_epi32(ix, ix)));
    const __m256i offsetRight = _mm256_add_epi32(offset, _mm256_set1_epi32(2));
    const int* top = reinterpret_cast<const int*>(photo.base);
    const int* bottom = reinterpret_cast<const int*>(photo.base + photo.stride);
    const __m256i topLeft = _mm256_i32gather_epi32(top, offset, 1);
    const __m256i topRight = _mm256_i32gather_epi32(top, offsetRight, 1);
    const __m256i bottomLeft = _mm256_i32gather_epi32(bottom, offset, 1);
    const __m256i bottomRight = _mm256_i32gather_epi32(bottom, offsetRight, 1);

    const __m256i full = _mm256_set1_epi32(256);
    const __m256 wx1 = _mm256_cvtepi32_ps(fx), wx0 = _mm256_cvtepi32_ps(_mm256_sub_epi32(full, fx));
    const __m256 wy1 = _mm256_cvtepi32_ps(fy), wy0 = _mm256_cvtepi32_ps(_mm256_sub_epi32(full, fy));
    const __m256 w00 = _mm256_mul_ps(wx0, wy0), w10 = _mm256_mul_ps(wx1, wy0);
    const __m256 w01 = _mm256_mul_ps(wx0, wy1), w11 = _mm256_mul_ps(wx1, wy1);
    const __m256i blue = Channel<0>(topLeft, topRight, bottomLeft, bottomRight, w00, w10, w01, w11);
    const __m256i green = Channel<1>(topLeft, topRight, bottomLeft, bottomRight, w00, w10, w01, w11);
    const __m256i red = Channel<2>(topLeft, topRight, bottomLeft, bottomRight, w00, w10, w01, w11);
    const __m256i pixel =
        _mm256_or_si256(blue, _mm256_or_si256(_mm256_slli_epi32(green, 8), _mm256_slli_epi32(red, 16)));
    return _mm256_and_si256(pixel, inside);
}

// Stores four sampled pixels (32-bit lanes) at the columns first, first + step, … (step ±1) of a
// line, skipping columns off the picture.
__attribute__((target("avx2"))) inline void StoreFour(__m128i packed, std::uint8_t* line, int first, int step,
                                                      int width) {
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

// Samples the right (low lanes) and left (high lanes) mirrored points of one line and stores them.
__attribute__((target("avx2"))) inline void SampleLine(const Photo& photo, __m128i xRight, __m128i xLeft,
                                                       __m128i y, std::uint8_t* line, int right, int left,
                                                       int width) {
    const __m256i pixels = SampleEight(photo, _mm256_set_m128i(xLeft, xRight), _mm256_set_m128i(y, y));
    if (AnyInside(right, 1, width)) StoreFour(_mm256_castsi256_si128(pixels), line, right, 1, width);
    if (AnyInside(left, -1, width)) StoreFour(_mm256_extracti128_si256(pixels, 1), line, left, -1, width);
}

// The four mirrored points of the column offsets k … k + 3 of one row offset.
__attribute__((target("avx2"))) inline void ConvertFour(const FisheyeMapping& m, const Photo& photo,
                                                        const Row& row, int k) {
    const int right = m.axisColumn + k, left = m.axisColumn - k;
    const __m256d ce = _mm256_set1_pd(row.ce), se = _mm256_set1_pd(row.se);
    const __m256d a = _mm256_mul_pd(ce, _mm256_loadu_pd(m.sinTable + k));
    const __m256d rho = _mm256_sqrt_pd(_mm256_add_pd(_mm256_set1_pd(row.se2), _mm256_mul_pd(a, a)));
    // On the axis column the direction is straight up or down, as in the scalar kernel.
    const __m256d onAxis = _mm256_cmp_pd(rho, _mm256_setzero_pd(), _CMP_EQ_OQ);
    const __m256d ux = _mm256_andnot_pd(onAxis, _mm256_div_pd(a, rho));
    const __m256d uy = _mm256_blendv_pd(_mm256_div_pd(se, rho), _mm256_set1_pd(row.uyZero), onAxis);
    alignas(32) double cosine[kLanes], radius[kLanes];
    _mm256_store_pd(cosine, _mm256_mul_pd(ce, _mm256_loadu_pd(m.cosTable + k)));
    for (int j = 0; j < kLanes; ++j) radius[j] = fisheye_point::RadiusAt(m, std::acos(cosine[j]));
    const __m256d r = _mm256_load_pd(radius);
    const __m256d dy = _mm256_mul_pd(r, uy), dx = _mm256_xor_pd(_mm256_mul_pd(r, ux), _mm256_set1_pd(-0.0));
    const __m256d centerX = _mm256_set1_pd(m.centerX), centerY = _mm256_set1_pd(m.centerY);
    const __m128i xRight = FixedPoint(_mm256_add_pd(centerX, dx)), xLeft = FixedPoint(_mm256_sub_pd(centerX, dx));
    if (row.up) SampleLine(photo, xRight, xLeft, FixedPoint(_mm256_add_pd(centerY, dy)), row.up, right, left, m.width);
    if (row.down)
        SampleLine(photo, xRight, xLeft, FixedPoint(_mm256_sub_pd(centerY, dy)), row.down, right, left, m.width);
}

// Tiles of row offsets × column offsets: the photo points of one tile lie close together, so the
// lines they read stay in the first-level cache from one row of the tile to the next, where whole
// rows would sweep the photo each time.
constexpr int kTileRows = 16;
constexpr int kTileColumns = 64;  // a multiple of kLanes

__attribute__((target("avx2"))) void RowsAvx2(const FisheyeMapping& m, const Photo& photo,
                                              const PixelRows& photoRows, const PixelRows& destination,
                                              int offsetBegin, int offsetEnd) {
    const int kEnd = fisheye_point::KEnd(m);
    const int kVectorEnd = kEnd - kEnd % kLanes;
    for (int tileBegin = offsetBegin; tileBegin < offsetEnd; tileBegin += kTileRows) {
        const int tileRows = std::min(kTileRows, offsetEnd - tileBegin);
        Row tile[kTileRows];
        bool live[kTileRows];
        for (int t = 0; t < tileRows; ++t) live[t] = fisheye_point::BeginRow(m, destination, tileBegin + t, tile[t]);
        for (int columnBegin = 0; columnBegin < kVectorEnd; columnBegin += kTileColumns) {
            const int columnEnd = std::min(columnBegin + kTileColumns, kVectorEnd);
            for (int t = 0; t < tileRows; ++t) {
                if (!live[t]) continue;
                for (int k = columnBegin; k < columnEnd; k += kLanes) ConvertFour(m, photo, tile[t], k);
            }
        }
        for (int t = 0; t < tileRows; ++t) {
            if (!live[t]) continue;
            for (int k = kVectorEnd; k < kEnd; ++k) fisheye_point::ConvertPoint(m, photoRows, tile[t], k);
        }
    }
}

// The photo as one block for the gathers, when its rows lie at a fixed distance and every byte is
// reachable by a 32-bit offset from row 0 (as in every picture this program makes).
bool AsOneBlock(const PixelRows& rows, Photo& photo) {
    constexpr long long kReach = 1LL << 30;  // offsets and 256 · coordinates stay far below 2^31
    if (rows.width < 2 || rows.height < 2 || rows.width >= kReach / 256 || rows.height >= kReach / 256) return false;
    const auto address = [&](int y) { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(rows.rows[y])); };
    const long long stride = address(1) - address(0);
    if (stride <= -kReach || stride >= kReach || std::llabs(stride) * rows.height + 3LL * rows.width >= kReach)
        return false;
    for (int y = 2; y < rows.height; ++y)
        if (address(y) - address(0) != stride * y) return false;
    photo = {rows.rows[0], static_cast<int>(stride), rows.width, rows.height};
    return true;
}

}  // namespace

bool FisheyeAvx2Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

void ConvertFisheyeRowsAvx2(const FisheyeMapping& m, const PixelRows& photo, const PixelRows& destination,
                            int offsetBegin, int offsetEnd) {
    // Photos smaller than 2 × 2 are all edge; row tables that are not one block are not pictures of
    // this program. Both go the scalar way.
    Photo block;
    if (!AsOneBlock(photo, block)) {
        ConvertFisheyeRows(m, photo, destination, offsetBegin, offsetEnd);
        return;
    }
    RowsAvx2(m, block, photo, destination, offsetBegin, offsetEnd);
}
