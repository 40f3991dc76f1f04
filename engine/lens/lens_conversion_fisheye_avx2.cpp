// The fisheye row kernel in AVX2, four column offsets at a time, in tiles of rows and columns.
//
// The pixels are the scalar kernel's, bit for bit. All the sampling decides follows from
// floor(256 · p) of each source coordinate p (see FixedPoint), which is reached in one of two ways:
// - the exact way computes p as the scalar kernel does: the same double multiplications,
//   additions, square roots and divisions lane by lane (each correctly rounded; this file is
//   compiled without contraction into fused multiply-adds, which would round once where the scalar
//   kernel rounds twice), and std::acos and the radius curve per lane. Lens curves go this way.
// - the quick way, for the equidistant mapping, takes the angle from a series and the direction and
//   radius by cheaper operations; its result is used only where a proven bound on its error shows
//   that floor(256 · p) is the same (see GuardFor), and the group goes the exact way otherwise.
// The bilinear blend is the scalar kernel's integer formula regrouped without rounding (pixel_simd.h).
#include "lens/lens_conversion_fisheye_point.h"
#include "picture/pixel_simd.h"
#include "lens/lens_conversion_kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using fisheye_point::Row;

constexpr int kLanes = 4;
constexpr double kPi = 3.141592653589793;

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

    // The right-hand corners sit one byte up in their lanes.
    const __m256i pixel = pixel_simd::BilinearEight(topLeft, _mm256_srli_epi32(topRight, 8), bottomLeft,
                                                    _mm256_srli_epi32(bottomRight, 8), fx, fy);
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

// The angle from the axis, acos(c), for the equidistant mapping, without a call per lane: from the
// arcsine series asin(x) = Σ c_n · x^(2n+1), c_n = (2n)! / (4^n · (n!)² · (2n + 1)), on |x| ≤ 1/2:
// acos(c) = π/2 − asin(c) for |c| ≤ 1/2, 2 · asin(√((1 − c) / 2)) above, π − 2 · asin(√((1 + c) / 2))
// below. The c_n fall, so the terms from n = N on sum to at most c_N · 2^−(2N+1) · 4/3 (a geometric
// series of ratio x² ≤ 1/4).
constexpr int kMostTerms = 16;
struct ArcsineSeries {
    double c[kMostTerms + 1];
    constexpr ArcsineSeries() : c{} {
        c[0] = 1;
        for (int n = 1; n <= kMostTerms; ++n)
            c[n] = c[n - 1] * (2.0 * n - 1) * (2.0 * n - 1) / ((2.0 * n) * (2.0 * n + 1));
    }
};
constexpr ArcsineSeries kArcsine;

// Σ c_n · z^n for n < 16 by Estrin's scheme (pairs, then pairs of pairs, …): a chain of four steps
// where Horner's has sixteen. The terms from `terms` on are left out.
__attribute__((target("avx2"))) inline __m256d Step(__m256d low, __m256d high, __m256d power) {
    return _mm256_add_pd(low, _mm256_mul_pd(high, power));
}
__attribute__((target("avx2"))) inline __m256d SeriesSum(__m256d z, const double* c) {
    __m256d pairs[kMostTerms / 2];
    for (int i = 0; i < kMostTerms / 2; ++i)
        pairs[i] = _mm256_add_pd(_mm256_set1_pd(c[2 * i]), _mm256_mul_pd(_mm256_set1_pd(c[2 * i + 1]), z));
    const __m256d z2 = _mm256_mul_pd(z, z), z4 = _mm256_mul_pd(z2, z2), z8 = _mm256_mul_pd(z4, z4);
    __m256d quads[kMostTerms / 4];
    for (int i = 0; i < kMostTerms / 4; ++i) quads[i] = Step(pairs[2 * i], pairs[2 * i + 1], z2);
    return Step(Step(quads[0], quads[1], z4), Step(quads[2], quads[3], z4), z8);
}

__attribute__((target("avx2"))) inline __m256d AcosSeries(__m256d c, const double* coefficients) {
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), c);
    const __m256d outer = _mm256_cmp_pd(magnitude, half, _CMP_GT_OQ);
    // Above 1/2 in magnitude, 1 − |c| is exact and so is the halving.
    const __m256d zOuter = _mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), magnitude), half);
    const __m256d x = _mm256_blendv_pd(c, _mm256_sqrt_pd(zOuter), outer);
    const __m256d z = _mm256_blendv_pd(_mm256_mul_pd(c, c), zOuter, outer);
    const __m256d sum = SeriesSum(z, coefficients);
    const __m256d arcsine = _mm256_mul_pd(x, sum);
    const __m256d twice = _mm256_add_pd(arcsine, arcsine);
    const __m256d negative = _mm256_cmp_pd(c, _mm256_setzero_pd(), _CMP_LT_OQ);
    const __m256d outerAngle = _mm256_blendv_pd(twice, _mm256_sub_pd(_mm256_set1_pd(kPi), twice), negative);
    return _mm256_blendv_pd(_mm256_sub_pd(_mm256_set1_pd(kPi / 2), arcsine), outerAngle, outer);
}

// How far the series may move a coordinate, in 1/256 pixel, and so the guard around it.
//
// Let θ be the scalar kernel's std::acos(c) (within 1 ulp, < 2^−51, of the true angle) and θ' the
// series' value. The cut-off series errs by at most E = 2 · c_N · 2^−(2N+1) · 4/3 (doubled in the
// outer ranges). Its evaluation in double adds a relative error below 128 roundings (the c_n from
// their recurrence within 3n roundings, the powers of z within 7, the sums and products of positive
// terms within 2 a step of the four, x within one, the last steps a few; no cancellation, as
// π/2 − asin ≥ π/3 and π − 2 · asin ≥ 2π/3), so less than 2^−44 on an angle below 4. Hence
// |θ' − θ| < E · (1 + 2^−40) + 2^−43.
// The scalar kernel computes r = (R · θ) / θmax, ux = a / ρ, uy = se / ρ, and the quick way
// r' = θ' · (R / θmax), ux' = a · (1 / ρ), uy' = se · (1 / ρ): each within a few correctly rounded
// operations of (R / θmax) · θ, a / ρ and se / ρ, so |r' − r| < (R / θmax) · |θ' − θ| · (1 + 2^−50)
// + 2^−51 · M and |ux' − ux|, |uy' − uy| < 2^−51 (|ux|, |uy| ≤ 1 + 2^−51), where M = |cx| + |cy| +
// 4 · R / θmax + 1 bounds every radius, offset and coordinate. Then d = r · u and p = centre ± d
// add a product of those errors and one rounding each, 2^−52 · M. So
// |p' − p| < (R / θmax) · (E · (1 + 2^−40) + 2^−43) · (1 + 2^−40) + 2^−48 · M =: δ.
// Everything the sampling decides follows from floor(256 · p) (see FixedPoint; 256 · p is exact).
// With a margin m = 256 · δ + 2^−38 · 256 · M (the second part far above the error of the fraction,
// see Settled), a fraction of 256 · p' in [m, 1 − m] puts 256 · p strictly between floor(256 · p')
// and the next integer, so floor(256 · p) is floor(256 · p'). Groups with any point that fails this
// take the exact way.
struct AngleGuard {
    double coefficients[kMostTerms] = {};  // c_0 … c_(N−1), then zeros
    double scale = 0;                      // R / θmax
    bool on = true;
    double margin = 0;  // m, in 1/256 pixel
};
AngleGuard GuardFor(const FisheyeMapping& m, const FisheyeAngleSeries& series) {
    AngleGuard guard;
    const int terms = std::clamp(series.terms, 1, kMostTerms);
    std::copy(kArcsine.c, kArcsine.c + terms, guard.coefficients);
    guard.on = series.guarded;
    const double growth = 1 + std::ldexp(1.0, -40);
    const double cutOff = 2 * kArcsine.c[terms] * std::ldexp(1.0, -(2 * terms + 1)) * (4.0 / 3.0);
    const double scale = m.radius / m.rimAngle;
    guard.scale = scale;
    const double reach = std::fabs(m.centerX) + std::fabs(m.centerY) + 4 * scale + 1;
    const double delta = scale * (cutOff * growth + std::ldexp(1.0, -43)) * growth + std::ldexp(reach, -48);
    guard.margin = 256 * (delta + std::ldexp(reach, -38));
    return guard;
}

// The coordinates of the four mirrored points, as floor(256 · coordinate) (see FixedPoint).
struct Points {
    __m128i xRight, xLeft, yUp, yDown;
};

// The scalar kernel's offsets (dx = −(r · ux), dy = r · uy) around the lens centre.
struct Coordinates {
    __m256d xRight, xLeft, yUp, yDown;
};
__attribute__((target("avx2"))) inline Coordinates Around(const FisheyeMapping& m, __m256d r, __m256d ux,
                                                          __m256d uy) {
    const __m256d dy = _mm256_mul_pd(r, uy), dx = _mm256_xor_pd(_mm256_mul_pd(r, ux), _mm256_set1_pd(-0.0));
    const __m256d centerX = _mm256_set1_pd(m.centerX), centerY = _mm256_set1_pd(m.centerY);
    return {_mm256_add_pd(centerX, dx), _mm256_sub_pd(centerX, dx), _mm256_add_pd(centerY, dy),
            _mm256_sub_pd(centerY, dy)};
}

// The exact way: the scalar kernel's std::acos and radius per lane.
__attribute__((target("avx2"))) inline Points ExactPoints(const FisheyeMapping& m, __m256d cosine, __m256d ux,
                                                          __m256d uy) {
    alignas(32) double c[kLanes], radius[kLanes];
    _mm256_store_pd(c, cosine);
    for (int j = 0; j < kLanes; ++j) radius[j] = fisheye_point::RadiusAt(m, std::acos(c[j]));
    const Coordinates p = Around(m, _mm256_load_pd(radius), ux, uy);
    return {FixedPoint(p.xRight), FixedPoint(p.xLeft), FixedPoint(p.yUp), FixedPoint(p.yDown)};
}

// floor(256 · p), and a mask of the lanes where every value within `margin` / 256 of p has the
// same: where the fraction f = 256 · p − floor(256 · p) (exact, or for −1 < 256 · p < 0 within
// 2^−54) lies in [margin, 1 − margin].
__attribute__((target("avx2"))) inline __m256d Settled(__m256d p, __m256d margin, __m128i& fixed) {
    const __m256d scaled = _mm256_mul_pd(p, _mm256_set1_pd(fisheye_point::kWeightScale));
    const __m256d low = _mm256_round_pd(scaled, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    fixed = _mm256_cvtpd_epi32(low);
    const __m256d fraction = _mm256_sub_pd(scaled, low);
    return _mm256_and_pd(_mm256_cmp_pd(fraction, margin, _CMP_GE_OQ),
                         _mm256_cmp_pd(fraction, _mm256_sub_pd(_mm256_set1_pd(1.0), margin), _CMP_LE_OQ));
}

// The quick way for the equidistant mapping: the angle from the series, the direction from one
// reciprocal, the radius from R / θmax, and the points only where the guard shows that the scalar
// kernel's exact values give the same fixed-point coordinates.
__attribute__((target("avx2"))) inline bool ApproximatePoints(const FisheyeMapping& m, const AngleGuard& guard,
                                                              const Row& row, __m256d a, __m256d rho,
                                                              __m256d onAxis, __m256d cosine, Points& out) {
    const __m256d reciprocal = _mm256_div_pd(_mm256_set1_pd(1.0), rho);
    const __m256d ux = _mm256_andnot_pd(onAxis, _mm256_mul_pd(a, reciprocal));
    const __m256d uy =
        _mm256_blendv_pd(_mm256_mul_pd(_mm256_set1_pd(row.se), reciprocal), _mm256_set1_pd(row.uyZero), onAxis);
    const __m256d theta = AcosSeries(cosine, guard.coefficients);
    const Coordinates p = Around(m, _mm256_mul_pd(theta, _mm256_set1_pd(guard.scale)), ux, uy);
    if (!guard.on) {
        out = {FixedPoint(p.xRight), FixedPoint(p.xLeft), FixedPoint(p.yUp), FixedPoint(p.yDown)};
        return true;
    }
    const __m256d margin = _mm256_set1_pd(guard.margin);
    const __m256d settled = _mm256_and_pd(
        _mm256_and_pd(Settled(p.xRight, margin, out.xRight), Settled(p.xLeft, margin, out.xLeft)),
        _mm256_and_pd(Settled(p.yUp, margin, out.yUp), Settled(p.yDown, margin, out.yDown)));
    return _mm256_movemask_pd(settled) == 0xF;
}

// The four mirrored points of the column offsets k … k + 3 of one row offset.
__attribute__((target("avx2"))) inline void ConvertFour(const FisheyeMapping& m, const AngleGuard& guard,
                                                        const Photo& photo, const Row& row, int k) {
    const int right = m.axisColumn + k, left = m.axisColumn - k;
    const __m256d ce = _mm256_set1_pd(row.ce);
    const __m256d a = _mm256_mul_pd(ce, _mm256_loadu_pd(m.sinTable + k));
    const __m256d rho = _mm256_sqrt_pd(_mm256_add_pd(_mm256_set1_pd(row.se2), _mm256_mul_pd(a, a)));
    // On the axis column the direction is straight up or down, as in the scalar kernel.
    const __m256d onAxis = _mm256_cmp_pd(rho, _mm256_setzero_pd(), _CMP_EQ_OQ);
    const __m256d cosine = _mm256_mul_pd(ce, _mm256_loadu_pd(m.cosTable + k));
    Points p;
    if (m.curve != nullptr || !ApproximatePoints(m, guard, row, a, rho, onAxis, cosine, p)) {
        const __m256d ux = _mm256_andnot_pd(onAxis, _mm256_div_pd(a, rho));
        const __m256d uy =
            _mm256_blendv_pd(_mm256_div_pd(_mm256_set1_pd(row.se), rho), _mm256_set1_pd(row.uyZero), onAxis);
        p = ExactPoints(m, cosine, ux, uy);
    }
    if (row.up) SampleLine(photo, p.xRight, p.xLeft, p.yUp, row.up, right, left, m.width);
    if (row.down) SampleLine(photo, p.xRight, p.xLeft, p.yDown, row.down, right, left, m.width);
}

// Tiles of row offsets × column offsets: the photo points of one tile lie close together, so the
// lines they read stay in cache from one row of the tile to the next, where whole rows would sweep
// the photo each time. Of the shapes tried on 2000² to 6000² conversions, tall and narrow ones
// were quickest (64 × 16 about a fifth below whole rows); 8 columns are too few for the loop.
constexpr int kTileRows = 64;
constexpr int kTileColumns = 16;  // a multiple of kLanes

__attribute__((target("avx2"))) void RowsAvx2(const FisheyeMapping& m, const AngleGuard& guard, const Photo& photo,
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
                for (int k = columnBegin; k < columnEnd; k += kLanes) ConvertFour(m, guard, photo, tile[t], k);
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
                            int offsetBegin, int offsetEnd, const FisheyeAngleSeries& series) {
    // Photos smaller than 2 × 2 are all edge; row tables that are not one block are not pictures of
    // this program. Both go the scalar way.
    Photo block;
    if (!AsOneBlock(photo, block)) {
        ConvertFisheyeRows(m, photo, destination, offsetBegin, offsetEnd);
        return;
    }
    RowsAvx2(m, GuardFor(m, series), block, photo, destination, offsetBegin, offsetEnd);
}
