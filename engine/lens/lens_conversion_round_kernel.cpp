/*
 * Fills panorama rows from a round photo: each destination column is an angle and each row a
 * radius, and the photo is sampled at centre + radius·(cos, sin) in fixed point with an 8-bit
 * fraction. BuildRoundColumnTables must fill the per-column sine and cosine tables before
 * ConvertRoundRows or ConvertRoundRowColumns read them. Both go through RoundRowsIn, which picks a
 * template instance per sample mode and direction so the inner loops never branch on them.
 * ConvertRoundReference needs no tables and recomputes its trigonometry per column in 64-bit
 * integers. Samples off the photo, or too close to its right or bottom edge to interpolate, become
 * black.
 */
#include "lens/lens_conversion_kernels.h"

#include <cmath>
#include <cstring>

namespace {

// static_cast<int> truncates toward zero, so a negative sine or cosine is scaled and then rounded
// toward zero as well.
constexpr double kTrigScale = 1 << kRoundTrigBits;
constexpr std::int64_t kFractionMask = (1 << kPositionFractionBits) - 1;
constexpr std::int64_t kHalfBit = 1 << (kPositionFractionBits - 1);  // bit 7: the fraction is ≥ 1/2

// Positions are 64-bit: identical to 32-bit arithmetic wherever that does not overflow, and safe
// for any radius the table may hold.
struct Position {
    std::int64_t x;
    std::int64_t y;
};

inline void WriteBlack(std::uint8_t* out) { out[0] = out[1] = out[2] = 0; }

template <SampleMode kMode>
inline void Sample(const PixelRows& photo, Position p, std::uint8_t* out) {
    // Widened to 64 bits so the index tests and ix * 3 are computed in the same width as the
    // positions.
    const std::int64_t w = photo.width, h = photo.height;
    if constexpr (kMode == kSampleNearest) {
        // The shift floors, and the half bit rounds up: p.x = 3·256 + 128 = 896 gives 3 + 1 = 4,
        // while p.x = −1 gives −1 + 1 = 0, so a position just left of the edge still samples
        // column 0.
        const std::int64_t ix = (p.x >> kPositionFractionBits) + ((p.x & kHalfBit) ? 1 : 0);
        const std::int64_t iy = (p.y >> kPositionFractionBits) + ((p.y & kHalfBit) ? 1 : 0);
        if (ix < 0 || iy < 0 || ix >= w || iy >= h) return WriteBlack(out);
        const std::uint8_t* b = photo.rows[iy] + ix * 3;
        out[0] = b[0];
        out[1] = b[1];
        out[2] = b[2];
    } else {
        const std::int64_t ix0 = p.x >> kPositionFractionBits, iy = p.y >> kPositionFractionBits;
        // Interpolation reads column ix0 + 1 and row iy + 1, so ix0 may be at most w − 2. The p.x
        // < 0 test is needed because −1 >> 8 is −1, which the upper-bound test alone would pass.
        if (p.x < 0 || p.y < 0 || ix0 >= w - 1 || iy >= h - 1) return WriteBlack(out);
        const std::uint32_t fy = static_cast<std::uint32_t>(p.y & kFractionMask);
        const std::uint8_t* r0 = photo.rows[iy];
        const std::uint8_t* r1 = photo.rows[iy + 1];
        if constexpr (kMode == kSampleBilinear) {
            const std::uint32_t fx = static_cast<std::uint32_t>(p.x & kFractionMask);
            // Weights sum to 2^16; 255 · 2^16 fits easily in 32 bits.
            const std::uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
            const std::uint32_t w01 = (256 - fx) * fy, w11 = fx * fy;
            const std::uint8_t* b00 = r0 + ix0 * 3;
            const std::uint8_t* b01 = r1 + ix0 * 3;
            // Pixels are three bytes, so ch + 3 is the same channel of the right-hand neighbour.
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = static_cast<std::uint8_t>(
                    (b00[ch] * w00 + b00[ch + 3] * w10 + b01[ch] * w01 + b01[ch + 3] * w11) >> 16);
        } else {
            // Vertical-linear mode takes the nearest column and interpolates only between rows.
            // Because ix0 ≤ w − 2, the rounded ix is still at most w − 1.
            const std::int64_t ix = ix0 + ((p.x & kHalfBit) ? 1 : 0);
            const std::uint8_t* b0 = r0 + ix * 3;
            const std::uint8_t* b1 = r1 + ix * 3;
            // The weighted sum b0·(256 − fy) + b1·fy stays at or below 255·256, so >> 8 yields a
            // byte. Example: fy = 128, b0 = 10, b1 = 20 gives (1280 + 2560) >> 8 = 15.
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = static_cast<std::uint8_t>((b0[ch] * (256 - fy) + b1[ch] * fy) >> 8);
        }
    }
}

template <SampleMode kMode, bool kReverse>
void RoundRows(const RoundMapping& m, const int* sinTable, const int* cosTable, const PixelRows& photo,
               const PixelRows& destination, int rowBegin, int rowEnd, int columnBegin, int columnEnd) {
    // The centre is widened before the shift, so the shift is done in 64 bits.
    const std::int64_t baseX = std::int64_t{m.centerX} << kPositionFractionBits;
    const std::int64_t baseY = std::int64_t{m.centerY} << kPositionFractionBits;
    const int w = m.width;
    for (int row = rowBegin; row < rowEnd; ++row) {
        // Reverse turns the panorama by 180°. With height 100, memory row 0 takes radius[99], and
        // logical column c is written at w − 1 − c.
        const int logicalRow = kReverse ? m.height - 1 - row : row;
        // Holding the radius in 64 bits makes cosTable[c] * radius a 64-bit product, so large
        // radii cannot overflow it.
        const std::int64_t radius = m.radius[logicalRow];
        std::uint8_t* out = destination.rows[row];
        for (int c = columnBegin; c < columnEnd; ++c) {
            const Position p{baseX + ((cosTable[c] * radius) >> kRoundTrigToPosition),
                             baseY + ((sinTable[c] * radius) >> kRoundTrigToPosition)};
            Sample<kMode>(photo, p, out + static_cast<std::ptrdiff_t>(kReverse ? w - 1 - c : c) * 3);
        }
    }
}

template <SampleMode kMode>
void RoundRowsOf(bool reverse, const RoundMapping& m, const int* s, const int* c, const PixelRows& photo,
                 const PixelRows& destination, int rowBegin, int rowEnd, int columnBegin, int columnEnd) {
    if (reverse)
        RoundRows<kMode, true>(m, s, c, photo, destination, rowBegin, rowEnd, columnBegin, columnEnd);
    else
        RoundRows<kMode, false>(m, s, c, photo, destination, rowBegin, rowEnd, columnBegin, columnEnd);
}

void RoundRowsIn(const RoundMapping& m, const int* sinTable, const int* cosTable, const PixelRows& photo,
                 const PixelRows& destination, SampleMode mode, int rowBegin, int rowEnd, int columnBegin,
                 int columnEnd) {
    // A mode outside these three leaves the destination untouched.
    switch (mode) {
        case kSampleNearest:
            return RoundRowsOf<kSampleNearest>(m.reverse, m, sinTable, cosTable, photo, destination, rowBegin,
                                               rowEnd, columnBegin, columnEnd);
        case kSampleBilinear:
            return RoundRowsOf<kSampleBilinear>(m.reverse, m, sinTable, cosTable, photo, destination, rowBegin,
                                                rowEnd, columnBegin, columnEnd);
        case kSampleVerticalLinear:
            return RoundRowsOf<kSampleVerticalLinear>(m.reverse, m, sinTable, cosTable, photo, destination,
                                                      rowBegin, rowEnd, columnBegin, columnEnd);
    }
    // Other modes leave the output as it was.
}

}  // namespace

void BuildRoundColumnTables(const RoundMapping& m, int* sinTable, int* cosTable) {
    double s = std::sin(m.firstAngle), c = std::cos(m.firstAngle);
    const double sinStep = std::sin(m.angleStep), cosStep = std::cos(m.angleStep);
    for (int col = 0; col < m.width; ++col) {
        sinTable[col] = static_cast<int>(s * kTrigScale);
        cosTable[col] = static_cast<int>(c * kTrigScale);
        // Both next values are computed before either is assigned, so each reads the previous
        // angle's s and c.
        const double nextS = s * cosStep + c * sinStep;
        const double nextC = c * cosStep - s * sinStep;
        s = nextS;
        c = nextC;
    }
}

// This path converts whole rows, logical columns 0 to m.width, for memory rows [rowBegin, rowEnd).
void ConvertRoundRows(const RoundMapping& m, const int* sinTable, const int* cosTable, const PixelRows& photo,
                      const PixelRows& destination, SampleMode mode, int rowBegin, int rowEnd) {
    RoundRowsIn(m, sinTable, cosTable, photo, destination, mode, rowBegin, rowEnd, 0, m.width);
}

// The row index is a memory row, while the column range is logical. Under reverse the columns are
// written mirrored.
void ConvertRoundRowColumns(const RoundMapping& m, const int* sinTable, const int* cosTable, const PixelRows& photo,
                            const PixelRows& destination, SampleMode mode, int row, int columnBegin, int columnEnd) {
    RoundRowsIn(m, sinTable, cosTable, photo, destination, mode, row, row + 1, columnBegin, columnEnd);
}

void ConvertRoundReference(const RoundMapping& m, const PixelRows& photo, const PixelRows& destination,
                           SampleMode mode) {
    // Unknown modes return without writing anything.
    if (mode != kSampleNearest && mode != kSampleBilinear && mode != kSampleVerticalLinear) return;
    const long long w = photo.width, h = photo.height;
    auto b = [&](long long ix, long long iy, int ch) -> unsigned { return photo.rows[iy][ix * 3 + ch]; };
    double s = std::sin(m.firstAngle), c = std::cos(m.firstAngle);
    const double ds = std::sin(m.angleStep), dc = std::cos(m.angleStep);
    // The loop runs over columns on the outside, so the trigonometry advances once per column and
    // is reused for every radius.
    for (int col = 0; col < m.width; ++col) {
        const long long S = static_cast<long long>(s * 262144.0);
        const long long C = static_cast<long long>(c * 262144.0);
        for (int row = 0; row < m.height; ++row) {
            // The low 8 bits of X are the fraction (see X & 255 and X >> 8 below).
            const long long X = m.centerX * 256LL + ((C * m.radius[row]) >> 10);
            const long long Y = m.centerY * 256LL + ((S * m.radius[row]) >> 10);
            // The radius is read by logical row and the result is written to the mirrored memory
            // row. This matches how RoundRows places the same logical row and column under
            // reverse.
            const int memRow = m.reverse ? m.height - 1 - row : row;
            const int memCol = m.reverse ? m.width - 1 - col : col;
            std::uint8_t* out = destination.rows[memRow] + memCol * 3;
            const long long fx = X & 255, fy = Y & 255;
            long long ix = X >> 8, iy = Y >> 8;
            // v starts at zero, so any sample that fails the range tests is written as black.
            unsigned v[3] = {0, 0, 0};
            if (mode == kSampleNearest) {
                if (X & 128) ++ix;
                if (Y & 128) ++iy;
                if (ix >= 0 && iy >= 0 && ix < w && iy < h)
                    for (int ch = 0; ch < 3; ++ch) v[ch] = b(ix, iy, ch);
            } else if (X >= 0 && Y >= 0 && ix < w - 1 && iy < h - 1) {
                if (mode == kSampleBilinear) {
                    for (int ch = 0; ch < 3; ++ch)
                        v[ch] = static_cast<unsigned>((b(ix, iy, ch) * (256 - fx) * (256 - fy) +
                                                       b(ix + 1, iy, ch) * fx * (256 - fy) +
                                                       b(ix, iy + 1, ch) * (256 - fx) * fy +
                                                       b(ix + 1, iy + 1, ch) * fx * fy) >> 16);
                } else {
                    // The column is rounded only after the ix < w − 1 test, so ix stays at most w
                    // − 1.
                    if (X & 128) ++ix;
                    for (int ch = 0; ch < 3; ++ch)
                        v[ch] = static_cast<unsigned>((b(ix, iy, ch) * (256 - fy) + b(ix, iy + 1, ch) * fy) >> 8);
                }
            }
            for (int ch = 0; ch < 3; ++ch) out[ch] = static_cast<std::uint8_t>(v[ch]);
        }
        const double nextS = s * dc + c * ds;
        const double nextC = c * dc - s * ds;
        s = nextS;
        c = nextC;
    }
}
