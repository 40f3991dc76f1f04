/*
 * Reduces a whole 24- or 32-bit section into a rectangle of another by averaging source blocks.
 * DecimateSection checks both sections through DescribeSection, which gives a view counted upward
 * from the bottom line whatever the memory order. It then derives the block size and the
 * 1/64-pixel steps, clips the rectangle against the destination and passes the surviving row range
 * to one kernel. The reference kernel sums each block directly. The fast kernel first sums a
 * block's lines into a stack accumulator typed just wide enough not to overflow, then adds columns
 * per block and divides through AreaDivider.
 */
#include "decimate.h"

#include <algorithm>
#include <cstring>

namespace corvato {
namespace {

// Block steps are kept in 1/64 pixel.
constexpr int kStepShift = 6;

// The column accumulator of the fast kernel lives on the stack; a block wider than this many
// channel values goes through the reference kernel instead (such a reduction has few pixels).
constexpr std::int64_t kAccumulatorValues = 4096;

// Division of a block sum by the block's area. For areas up to 4103 the sum (≤ 255 · area) times
// the reciprocal's rounding error (< area) stays below 2^32, so (sum · ceil(2^32 / area)) >> 32 is
// the exact quotient; larger blocks divide.
class AreaDivider {
    // Example: area 6 gives reciprocal ceil(2^32 / 6) = 715827883, and a sum of 17 gives (17 ·
    // 715827883) >> 32 = 2, the same as 17 / 6.
    static constexpr std::uint64_t kMaxReciprocalArea = 4103;
    static_assert(kMaxReciprocalArea * kMaxReciprocalArea * 255 < (std::uint64_t{1} << 32));

public:
    // A reciprocal of 0 marks the plain-division path. The area is at least 1, because
    // DecimateSection refuses a source smaller than cx × cy.
    explicit AreaDivider(std::uint64_t area)
        : area_(area), reciprocal_(area <= kMaxReciprocalArea ? ((std::uint64_t{1} << 32) + area - 1) / area : 0) {}
    std::uint8_t operator()(std::uint64_t sum) const {
        // The quotient never exceeds 255, since every summed value is a byte and there are area of
        // them.
        return static_cast<std::uint8_t>(reciprocal_ != 0 ? (sum * reciprocal_) >> 32 : sum / area_);
    }

private:
    std::uint64_t area_;
    std::uint64_t reciprocal_;
};

// Each destination pixel (i, j) averages the block whose lower-left corner is column (i · stepX)
// >> 6, row (j · stepY) >> 6. Example: W = 10, cx = 3 gives blockWidth 3 and stepX 213, so i = 2
// starts at 426 >> 6 = 6 and covers columns 6 to 8; column 9 is never read.
template <int C>
void ReferenceRows(const SectionRows& dst, const SectionRows& src, const DecimateGeometry& g, std::int64_t rowBegin,
                   std::int64_t rowEnd) {
    const std::uint64_t area = static_cast<std::uint64_t>(g.blockWidth * g.blockHeight);
    for (std::int64_t j = rowBegin; j < rowEnd; ++j) {
        // The block stays inside the source: (cy − 1) · stepY / 64 ≤ H − H / cy ≤ H − blockHeight,
        // and the same holds for columns.
        const std::int64_t srcRow = (j * g.stepY) >> kStepShift;
        std::uint8_t* out = dst.Up(g.destinationRow0 + j);
        for (std::int64_t i = g.firstColumn; i < g.endColumn; ++i) {
            const std::int64_t srcColumn = (i * g.stepX) >> kStepShift;
            std::uint64_t sum[C] = {};
            for (std::int64_t r = 0; r < g.blockHeight; ++r) {
                const std::uint8_t* in = src.Up(srcRow + r) + srcColumn * C;
                for (std::int64_t p = 0; p < g.blockWidth; ++p)
                    for (int c = 0; c < C; ++c) sum[c] += in[p * C + c];
            }
            std::uint8_t* px = out + (g.destinationColumn0 + i) * C;
            for (int c = 0; c < C; ++c) px[c] = static_cast<std::uint8_t>(sum[c] / area);
        }
    }
}

// Acc holds the sum of blockHeight bytes: 16 bits up to 257 lines, 32 bits up to 16 843 009.
template <int C, class Acc>
void FastRows(const SectionRows& dst, const SectionRows& src, const DecimateGeometry& g, std::int64_t rowBegin,
              std::int64_t rowEnd) {
    // Sized in values, not pixels, so the pixel capacity depends on C.
    Acc acc[kAccumulatorValues];
    // 1365 pixels for C = 3 and 1024 for C = 4.
    const std::int64_t capacityPixels = kAccumulatorValues / C;
    const AreaDivider divide(static_cast<std::uint64_t>(g.blockWidth * g.blockHeight));
    for (std::int64_t j = rowBegin; j < rowEnd; ++j) {
        const std::int64_t srcRow = (j * g.stepY) >> kStepShift;
        std::uint8_t* out = dst.Up(g.destinationRow0 + j);
        // i is advanced by the strip loop below, not by this loop's header.
        for (std::int64_t i = g.firstColumn; i < g.endColumn;) {
            // A strip of destination columns whose source span fits the accumulator.
            const std::int64_t spanStart = (i * g.stepX) >> kStepShift;
            // A strip always holds at least one block, because FastRowsFor sends any block wider
            // than the accumulator to the reference kernel.
            std::int64_t stripEnd = i + 1;
            while (stripEnd < g.endColumn &&
                   ((stripEnd * g.stepX) >> kStepShift) + g.blockWidth - spanStart <= capacityPixels)
                ++stripEnd;
            // This runs from the first block's start to the last block's end. Columns skipped
            // between blocks are summed too but never read.
            const std::int64_t spanValues =
                (((stripEnd - 1) * g.stepX >> kStepShift) + g.blockWidth - spanStart) * C;

            // Only the span this strip uses is cleared.
            std::fill(acc, acc + spanValues, Acc{0});
            for (std::int64_t r = 0; r < g.blockHeight; ++r) {
                const std::uint8_t* in = src.Up(srcRow + r) + spanStart * C;
                // The cast cannot wrap under FastRowsFor's choice of Acc: 257 · 255 = 65535 fits
                // 16 bits, and 16843009 · 255 = 4294967295 fits 32 bits.
                for (std::int64_t e = 0; e < spanValues; ++e) acc[e] = static_cast<Acc>(acc[e] + in[e]);
            }
            for (; i < stripEnd; ++i) {
                const Acc* block = acc + (((i * g.stepX) >> kStepShift) - spanStart) * C;
                std::uint64_t sum[C] = {};
                // Summing across the block's width happens in 64 bits, since blockWidth ·
                // blockHeight · 255 can exceed Acc.
                for (std::int64_t p = 0; p < g.blockWidth; ++p)
                    for (int c = 0; c < C; ++c) sum[c] += block[p * C + c];
                std::uint8_t* px = out + (g.destinationColumn0 + i) * C;
                for (int c = 0; c < C; ++c) px[c] = divide(sum[c]);
            }
        }
    }
}

template <int C>
void FastRowsFor(const SectionRows& dst, const SectionRows& src, const DecimateGeometry& g, std::int64_t rowBegin,
                 std::int64_t rowEnd) {
    // Example: blockWidth 2000 at C = 3 needs 6000 values, more than 4096, so the reference kernel
    // runs.
    if (g.blockWidth * C > kAccumulatorValues) return ReferenceRows<C>(dst, src, g, rowBegin, rowEnd);
    if (g.blockHeight <= 257) return FastRows<C, std::uint16_t>(dst, src, g, rowBegin, rowEnd);
    if (g.blockHeight <= 16843009) return FastRows<C, std::uint32_t>(dst, src, g, rowBegin, rowEnd);
    return FastRows<C, std::uint64_t>(dst, src, g, rowBegin, rowEnd);
}

}  // namespace

// out is reset first, so a refused section leaves an empty view with null pointers.
bool DescribeSection(HBITMAP section, int bitCount, SectionRows& out) {
    out = SectionRows{};
    if (section == nullptr || section->bits == nullptr) return false;
    const BITMAPV4HEADER& h = section->header;
    if (h.bV4BitCount != bitCount) return false;
    const std::int64_t width = h.bV4Width;
    // The height is widened before negation, so the most negative 32-bit height does not overflow.
    const std::int64_t height = h.bV4Height < 0 ? -std::int64_t{h.bV4Height} : std::int64_t{h.bV4Height};
    if (!DibSizeAllowed(width, height, bitCount)) return false;
    // The stride must cover a packed row and the buffer must cover every row, or Up() would reach
    // past the pixels.
    if (section->stride < DibStride(width, bitCount) ||
        section->byteSize < section->stride * static_cast<std::size_t>(height))
        return false;
    out.bits = section->bits;
    out.width = width;
    out.height = height;
    const auto stride = static_cast<std::ptrdiff_t>(section->stride);
    // A negative height means the first memory row is the top line.
    if (h.bV4Height < 0) {
        // Example: height −4 and stride 32 give bottom = bits + 96 and upStep −32, so Up(3) is the
        // first memory row.
        out.bottom = section->bits + stride * static_cast<std::ptrdiff_t>(height - 1);
        out.upStep = -stride;
    } else {
        out.bottom = section->bits;
        out.upStep = stride;
    }
    return true;
}

void DecimateRowsReference(const SectionRows& dst, const SectionRows& src, const DecimateGeometry& g, int channels,
                           std::int64_t rowBegin, std::int64_t rowEnd) {
    // Any count other than 4 takes the 3-channel kernel; DecimateSection passes bitCount / 8.
    if (channels == 4) return ReferenceRows<4>(dst, src, g, rowBegin, rowEnd);
    return ReferenceRows<3>(dst, src, g, rowBegin, rowEnd);
}

void DecimateRowsFast(const SectionRows& dst, const SectionRows& src, const DecimateGeometry& g, int channels,
                      std::int64_t rowBegin, std::int64_t rowEnd) {
    if (channels == 4) return FastRowsFor<4>(dst, src, g, rowBegin, rowEnd);
    return FastRowsFor<3>(dst, src, g, rowBegin, rowEnd);
}

DecimateResult DecimateSection(HBITMAP dstHandle, HBITMAP srcHandle, int x, int y, int cx, int cy, int bitCount,
                               bool useReference) {
    SectionRows dst, src;
    // Identical handles are refused because the kernels would read pixels they are overwriting.
    if (dstHandle == srcHandle || !DescribeSection(dstHandle, bitCount, dst) || !DescribeSection(srcHandle, bitCount, src))
        return DecimateResult::kRefused;
    if (cx <= 0 || cy <= 0 || src.width < cx || src.height < cy) return DecimateResult::kRefused;

    DecimateGeometry g{};
    g.blockWidth = src.width / cx;
    g.blockHeight = src.height / cy;
    // Example: W = 10, cx = 3 gives 640 / 3 = 213, about 3.33 pixels per step, while blockWidth
    // stays 3.
    g.stepX = src.width * 64 / cx;
    g.stepY = src.height * 64 / cy;
    // A negative x or y is not refused here; the clipping below trims it.
    if (x >= dst.width || y >= dst.height) return DecimateResult::kNothingToDraw;
    // Columns x + i and lines (from the top) y + cy − 1 − j must lie inside the destination.
    g.destinationColumn0 = x;
    g.destinationRow0 = dst.height - y - cy;
    // First and end bounds keep i and j only where x + i and destinationRow0 + j fall inside the
    // destination.
    g.firstColumn = std::max<std::int64_t>(0, -std::int64_t{x});
    g.endColumn = std::min<std::int64_t>(cx, dst.width - x);
    g.firstRow = std::max<std::int64_t>(0, -g.destinationRow0);
    g.endRow = std::min<std::int64_t>(cy, dst.height - g.destinationRow0);
    if (g.firstColumn >= g.endColumn || g.firstRow >= g.endRow) return DecimateResult::kNothingToDraw;

    const int channels = bitCount / 8;
    if (useReference)
        DecimateRowsReference(dst, src, g, channels, g.firstRow, g.endRow);
    else
        DecimateRowsFast(dst, src, g, channels, g.firstRow, g.endRow);
    return DecimateResult::kDrawn;
}

}  // namespace corvato
