// The round lens rows eight columns at a time. Each lane holds one column's position in 32 bits,
// which is exact only while |trigonometry · radius| and the centre plus the shifted product fit;
// rows where that is not sure go through the scalar kernel. Pixels are fetched with gathers from
// the photo seen as one block (base + row · stride + 3 · column), so photos whose row table is not
// evenly spaced also take the scalar kernel. A gather reads four bytes from a pixel's first byte:
// a lane on a row's last pixel would read one byte past the row, so a group of eight that holds
// such a lane is handed to the scalar kernel too (at most a few groups per row, where the ring
// leaves the photo on its right).
#include "lens/lens_conversion_kernels.h"
#include "picture/pixel_simd.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

using pixel_simd::BlendRows;
using pixel_simd::StoreEight;

namespace {

constexpr std::int64_t kLaneMax = std::numeric_limits<std::int32_t>::max();
constexpr int kGroup = 8;

// The photo as one block: row j starts at rows[0] + j · stride, every pixel within 32-bit offsets.
struct Block {
    const std::uint8_t* row0 = nullptr;
    const std::uint8_t* row1 = nullptr;
    std::int32_t stride = 0;
};

bool BlockOf(const PixelRows& photo, Block& block) {
    // Below two pixels either way every interpolating sample is black, and the unsigned range
    // tests below assume at least one valid index.
    if (photo.rows == nullptr || photo.width < 2 || photo.height < 2) return false;
    const auto start = reinterpret_cast<std::uintptr_t>(photo.rows[0]);
    const std::uintptr_t step = reinterpret_cast<std::uintptr_t>(photo.rows[1]) - start;
    const auto stride = static_cast<std::int64_t>(step);
    if (std::llabs(stride) > (kLaneMax - 3LL * photo.width) / photo.height) return false;
    for (int j = 2; j < photo.height; ++j)
        if (reinterpret_cast<std::uintptr_t>(photo.rows[j]) != start + step * static_cast<std::uintptr_t>(j))
            return false;
    block.row0 = photo.rows[0];
    block.row1 = photo.rows[1];
    block.stride = static_cast<std::int32_t>(stride);
    return true;
}

std::int64_t LargestMagnitude(const int* table, int count) {
    std::int64_t largest = 0;
    for (int i = 0; i < count; ++i) largest = std::max<std::int64_t>(largest, std::llabs(std::int64_t{table[i]}));
    return largest;
}

// Whether every position of a row with this radius fits a 32-bit lane: the product before the
// shift, and the centre plus the shifted product (which is at most one more than |product| / 2^10).
bool RowFitsLanes(std::int64_t radius, std::int64_t largestTrig, std::int64_t largestBase) {
    const std::int64_t product = std::llabs(radius) * largestTrig;
    return product <= kLaneMax && largestBase + (product >> kRoundTrigToPosition) + 1 <= kLaneMax;
}

// Unsigned index ≤ last: negative indices are huge as unsigned, so one test covers both ends.
__attribute__((target("avx2"))) inline __m256i AtMost(__m256i index, __m256i last) {
    return _mm256_cmpeq_epi32(_mm256_min_epu32(index, last), index);
}

// left·w0 + right·w1 for 16-bit lanes: below 2^16 since w0 + w1 = 256 and the pixels are bytes.
__attribute__((target("avx2"))) inline __m256i Weigh(__m256i left, __m256i right, __m256i w0, __m256i w1) {
    return _mm256_add_epi16(_mm256_mullo_epi16(left, w0), _mm256_mullo_epi16(right, w1));
}

// An 8-bit fraction in both 16-bit halves of each lane, and 256 minus it.
struct Weights {
    __m256i w0, w1;
};
__attribute__((target("avx2"))) inline Weights WeightsOf(__m256i position) {
    const __m256i f = _mm256_and_si256(position, _mm256_set1_epi32(255));
    const __m256i w1 = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
    return {_mm256_sub_epi16(_mm256_set1_epi16(256), w1), w1};
}

// The constants of one row loop.
struct Frame {
    Block block;
    __m256i widthLast;   // w − 1
    __m256i widthLast2;  // w − 2
    __m256i heightLast;  // h − 1
    __m256i heightLast2;
    __m256i stride;
};

// The fixed-point positions of eight columns at one radius, exact where RowFitsLanes holds.
struct Position {
    __m256i x, y;
};
__attribute__((target("avx2"))) inline Position PositionsOf(const int* cosines, const int* sines, __m256i radius,
                                                            __m256i baseX, __m256i baseY) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cosines));
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sines));
    return {_mm256_add_epi32(baseX, _mm256_srai_epi32(_mm256_mullo_epi32(c, radius), kRoundTrigToPosition)),
            _mm256_add_epi32(baseY, _mm256_srai_epi32(_mm256_mullo_epi32(s, radius), kRoundTrigToPosition))};
}

// Pixel (column, row) of the photo block: row · stride + 3 · column.
__attribute__((target("avx2"))) inline __m256i OffsetOf(const Frame& f, __m256i column, __m256i row) {
    const __m256i threeColumns = _mm256_add_epi32(column, _mm256_add_epi32(column, column));
    return _mm256_add_epi32(_mm256_mullo_epi32(row, f.stride), threeColumns);
}

// Eight pixels as blue-green-red-x lanes, or false when a lane would read past its row's end.
template <SampleMode kMode>
__attribute__((target("avx2"))) inline bool SampleEight(const Frame& f, __m256i x, __m256i y, __m256i& pixels) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    const auto* row0 = reinterpret_cast<const int*>(f.block.row0);
    if constexpr (kMode == kSampleNearest) {
        // Bit 7 is the fraction's half: the index rounds up from there.
        const __m256i ix = _mm256_add_epi32(_mm256_srai_epi32(x, kPositionFractionBits),
                                            _mm256_and_si256(_mm256_srli_epi32(x, 7), one));
        const __m256i iy = _mm256_add_epi32(_mm256_srai_epi32(y, kPositionFractionBits),
                                            _mm256_and_si256(_mm256_srli_epi32(y, 7), one));
        const __m256i valid = _mm256_and_si256(AtMost(ix, f.widthLast), AtMost(iy, f.heightLast));
        if (!_mm256_testz_si256(valid, _mm256_cmpeq_epi32(ix, f.widthLast))) return false;
        const __m256i offset = OffsetOf(f, ix, iy);
        pixels = _mm256_mask_i32gather_epi32(zero, row0, offset, valid, 1);
        return true;
    } else {
        // x ≥ 0 exactly when x >> 8 ≥ 0, so the unsigned tests also reject negative positions.
        const __m256i ix0 = _mm256_srai_epi32(x, kPositionFractionBits);
        const __m256i iy = _mm256_srai_epi32(y, kPositionFractionBits);
        const __m256i valid = _mm256_and_si256(AtMost(ix0, f.widthLast2), AtMost(iy, f.heightLast2));
        const auto* row1 = reinterpret_cast<const int*>(f.block.row1);
        const Weights wy = WeightsOf(y);
        const __m256i byteMask = _mm256_set1_epi32(0x00FF00FF);
        if constexpr (kMode == kSampleBilinear) {
            if (!_mm256_testz_si256(valid, _mm256_cmpeq_epi32(ix0, f.widthLast2))) return false;
            const __m256i offset = OffsetOf(f, ix0, iy);
            const auto* right0 = reinterpret_cast<const int*>(f.block.row0 + 3);
            const auto* right1 = reinterpret_cast<const int*>(f.block.row1 + 3);
            const __m256i p00 = _mm256_mask_i32gather_epi32(zero, row0, offset, valid, 1);
            const __m256i p10 = _mm256_mask_i32gather_epi32(zero, right0, offset, valid, 1);
            const __m256i p01 = _mm256_mask_i32gather_epi32(zero, row1, offset, valid, 1);
            const __m256i p11 = _mm256_mask_i32gather_epi32(zero, right1, offset, valid, 1);
            const Weights wx = WeightsOf(x);
            // Blue and red share a lane (low and high half), green has one of its own; the
            // regrouped weighting equals the four-weight sum since nothing is rounded before >> 16.
            const __m256i topBR =
                Weigh(_mm256_and_si256(p00, byteMask), _mm256_and_si256(p10, byteMask), wx.w0, wx.w1);
            const __m256i bottomBR =
                Weigh(_mm256_and_si256(p01, byteMask), _mm256_and_si256(p11, byteMask), wx.w0, wx.w1);
            const __m256i topG = Weigh(_mm256_and_si256(_mm256_srli_epi32(p00, 8), byteMask),
                                       _mm256_and_si256(_mm256_srli_epi32(p10, 8), byteMask), wx.w0, wx.w1);
            const __m256i bottomG = Weigh(_mm256_and_si256(_mm256_srli_epi32(p01, 8), byteMask),
                                          _mm256_and_si256(_mm256_srli_epi32(p11, 8), byteMask), wx.w0, wx.w1);
            const __m256i br = BlendRows(topBR, bottomBR, wy.w0, wy.w1);
            const __m256i g = _mm256_and_si256(BlendRows(topG, bottomG, wy.w0, wy.w1), _mm256_set1_epi32(0xFFFF));
            pixels = _mm256_or_si256(br, _mm256_slli_epi32(g, 8));
        } else {
            const __m256i ix = _mm256_add_epi32(ix0, _mm256_and_si256(_mm256_srli_epi32(x, 7), one));
            if (!_mm256_testz_si256(valid, _mm256_cmpeq_epi32(ix, f.widthLast))) return false;
            const __m256i offset = OffsetOf(f, ix, iy);
            const __m256i p0 = _mm256_mask_i32gather_epi32(zero, row0, offset, valid, 1);
            const __m256i p1 = _mm256_mask_i32gather_epi32(zero, row1, offset, valid, 1);
            // b0·(256 − fy) + b1·fy ≤ 255 · 256: one 16-bit lane per channel, then >> 8.
            const __m256i br = _mm256_srli_epi16(
                Weigh(_mm256_and_si256(p0, byteMask), _mm256_and_si256(p1, byteMask), wy.w0, wy.w1), 8);
            const __m256i g = _mm256_srli_epi16(Weigh(_mm256_and_si256(_mm256_srli_epi32(p0, 8), byteMask),
                                                      _mm256_and_si256(_mm256_srli_epi32(p1, 8), byteMask), wy.w0,
                                                      wy.w1),
                                                8);
            pixels = _mm256_or_si256(br, _mm256_slli_epi32(_mm256_and_si256(g, _mm256_set1_epi32(0xFF)), 8));
        }
        return true;
    }
}

// A row of the panorama is a whole circle on the photo: taken row by row, the kernel would touch a
// new page for nearly every pixel where the circle runs up and down the photo. Tiles of a few rows
// and columns are short arcs of neighbouring circles, which share their pages and cache lines.
constexpr int kTileRows = 16;
constexpr int kTileColumns = 64;  // a multiple of the group

// Asks for the photo lines of eight columns (both rows a bilinear sample reads) to be brought
// into the cache. Lanes off the photo ask for its first pixel instead: no address leaves it.
__attribute__((target("avx2"))) inline void PrefetchEight(const Frame& f, __m256i x, __m256i y) {
    const __m256i ix = _mm256_srai_epi32(x, kPositionFractionBits);
    const __m256i iy = _mm256_srai_epi32(y, kPositionFractionBits);
    const __m256i inside = _mm256_and_si256(AtMost(ix, f.widthLast), AtMost(iy, f.heightLast2));
    const __m256i offset = _mm256_and_si256(inside, OffsetOf(f, ix, iy));
    alignas(32) std::int32_t offsets[kGroup];
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), offset);
    const auto row0 = reinterpret_cast<std::uintptr_t>(f.block.row0);
    const auto row1 = reinterpret_cast<std::uintptr_t>(f.block.row1);
    for (std::int32_t o : offsets) {
        const auto shift = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(o));
        _mm_prefetch(reinterpret_cast<const char*>(row0 + shift), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(row1 + shift), _MM_HINT_T0);
    }
}

// Logical columns [columnBegin, columnEnd) of one memory row; columnBegin is a multiple of eight.
template <SampleMode kMode, bool kReverse>
__attribute__((target("avx2"))) void VectorSpan(const Frame& f, const RoundMapping& m, const int* sinTable,
                                                const int* cosTable, const PixelRows& photo,
                                                const PixelRows& destination, int row, int columnBegin,
                                                int columnEnd) {
    const int logicalRow = kReverse ? m.height - 1 - row : row;
    const __m256i radius = _mm256_set1_epi32(m.radius[logicalRow]);
    const __m256i baseX = _mm256_set1_epi32(static_cast<std::int32_t>(m.centerX * (1 << kPositionFractionBits)));
    const __m256i baseY = _mm256_set1_epi32(static_cast<std::int32_t>(m.centerY * (1 << kPositionFractionBits)));
    const __m256i reversed = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    std::uint8_t* out = destination.rows[row];
    const int w = m.width;
    int c = columnBegin;
    for (; c + kGroup <= columnEnd; c += kGroup) {
        // The same row of the next tile: fetched while this tile's rows run, its lines are at hand
        // when that tile starts (a new tile's arc mostly lies on lines no earlier tile touched).
        const int ahead = c + kTileColumns;
        if (ahead + kGroup <= w) {
            const Position next = PositionsOf(cosTable + ahead, sinTable + ahead, radius, baseX, baseY);
            PrefetchEight(f, next.x, next.y);
        }
        const Position p = PositionsOf(cosTable + c, sinTable + c, radius, baseX, baseY);
        __m256i pixels;
        if (!SampleEight<kMode>(f, p.x, p.y, pixels)) {
            ConvertRoundRowColumns(m, sinTable, cosTable, photo, destination, kMode, row, c, c + kGroup);
            continue;
        }
        if constexpr (kReverse)
            StoreEight(_mm256_permutevar8x32_epi32(pixels, reversed),
                       out + static_cast<std::ptrdiff_t>(w - c - kGroup) * 3);
        else
            StoreEight(pixels, out + static_cast<std::ptrdiff_t>(c) * 3);
    }
    if (c < columnEnd) ConvertRoundRowColumns(m, sinTable, cosTable, photo, destination, kMode, row, c, columnEnd);
}

template <SampleMode kMode, bool kReverse>
__attribute__((target("avx2"))) void Rows(const RoundMapping& m, const int* sinTable, const int* cosTable,
                                          const PixelRows& photo, const PixelRows& destination, int rowBegin,
                                          int rowEnd) {
    Frame f;
    if (!BlockOf(photo, f.block)) {
        ConvertRoundRows(m, sinTable, cosTable, photo, destination, kMode, rowBegin, rowEnd);
        return;
    }
    const std::int64_t largestBase = std::max<std::int64_t>(std::llabs(m.centerX), std::llabs(m.centerY))
                                     << kPositionFractionBits;
    const std::int64_t largestTrig =
        std::max(LargestMagnitude(sinTable, m.width), LargestMagnitude(cosTable, m.width));
    f.widthLast = _mm256_set1_epi32(photo.width - 1);
    f.widthLast2 = _mm256_set1_epi32(photo.width - 2);
    f.heightLast = _mm256_set1_epi32(photo.height - 1);
    f.heightLast2 = _mm256_set1_epi32(photo.height - 2);
    f.stride = _mm256_set1_epi32(f.block.stride);
    bool fits[kTileRows];
    for (int top = rowBegin; top < rowEnd; top += kTileRows) {
        const int bottom = std::min(rowEnd, top + kTileRows);
        for (int row = top; row < bottom; ++row) {
            const int logicalRow = kReverse ? m.height - 1 - row : row;
            fits[row - top] = RowFitsLanes(m.radius[logicalRow], largestTrig, largestBase);
            if (!fits[row - top]) ConvertRoundRows(m, sinTable, cosTable, photo, destination, kMode, row, row + 1);
        }
        for (int left = 0; left < m.width; left += kTileColumns) {
            const int right = std::min(m.width, left + kTileColumns);
            for (int row = top; row < bottom; ++row)
                if (fits[row - top])
                    VectorSpan<kMode, kReverse>(f, m, sinTable, cosTable, photo, destination, row, left, right);
        }
    }
}

template <SampleMode kMode>
void RowsOf(const RoundMapping& m, const int* s, const int* c, const PixelRows& photo, const PixelRows& destination,
            int rowBegin, int rowEnd) {
    if (m.reverse)
        Rows<kMode, true>(m, s, c, photo, destination, rowBegin, rowEnd);
    else
        Rows<kMode, false>(m, s, c, photo, destination, rowBegin, rowEnd);
}

}  // namespace

bool RoundRowsAvx2Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

void ConvertRoundRowsAvx2(const RoundMapping& m, const int* sinTable, const int* cosTable, const PixelRows& photo,
                          const PixelRows& destination, SampleMode mode, int rowBegin, int rowEnd) {
    if (!RoundRowsAvx2Available())
        return ConvertRoundRows(m, sinTable, cosTable, photo, destination, mode, rowBegin, rowEnd);
    switch (mode) {
        case kSampleNearest:
            return RowsOf<kSampleNearest>(m, sinTable, cosTable, photo, destination, rowBegin, rowEnd);
        case kSampleBilinear:
            return RowsOf<kSampleBilinear>(m, sinTable, cosTable, photo, destination, rowBegin, rowEnd);
        case kSampleVerticalLinear:
            return RowsOf<kSampleVerticalLinear>(m, sinTable, cosTable, photo, destination, rowBegin, rowEnd);
    }
    // Other modes leave the output as it was, as the scalar kernel does.
}
