/*
 * Sharpens in two stages per row. Each source row's three-pixel horizontal sums are computed once
 * into a rotating three-row scratch. Each output row then adds its own sums to those of the rows
 * above and below to get the 3×3 total. SharpenValue turns that total and the weighted centre into
 * the result. Edge pixels and edge rows have fewer neighbours and a smaller weight to match.
 * SharpenRowsReference evaluates the same formula pixel by pixel.
 */
#include "picture/sharpen.h"

#include <algorithm>

namespace {

// Per-channel sums of each pixel and its left and right neighbours (only the neighbour that exists
// at either end). Sums are stored three per pixel whatever the pixel size.
template <int Bpp>
void HorizontalSums(const std::uint8_t* row, int width, std::uint16_t* sums) {
    // The two end columns are summed first: width ≥ 2 guarantees row[Bpp + c] and the last − 1
    // pixel exist.
    for (int c = 0; c < 3; ++c) {
        sums[c] = static_cast<std::uint16_t>(row[c] + row[Bpp + c]);
        const int last = width - 1;
        sums[last * 3 + c] = static_cast<std::uint16_t>(row[(last - 1) * Bpp + c] + row[last * Bpp + c]);
    }
    if constexpr (Bpp == 3) {
        // Channels are contiguous, so the interior is one flat, vectorisable run.
        for (int i = 3; i < (width - 1) * 3; ++i)
            sums[i] = static_cast<std::uint16_t>(row[i - 3] + row[i] + row[i + 3]);
    } else {
        for (int x = 1; x < width - 1; ++x)
            for (int c = 0; c < 3; ++c)
                sums[x * 3 + c] = static_cast<std::uint16_t>(row[(x - 1) * Bpp + c] + row[x * Bpp + c] +
                                                             row[(x + 1) * Bpp + c]);
    }
}

inline std::uint8_t SharpenValue(int weight, int centre, int sum, int shift) {
    // The kernel's arithmetic is 16-bit signed: wrap exactly as that would.
    const auto v = static_cast<std::int16_t>(weight * centre - sum);
    // In a flat area the result equals the input: shift 4, nine pixels of 100 give v = 25·100 −
    // 900 = 1600 and 1600 >> 4 = 100.
    if (v < 0) return 0;
    return static_cast<std::uint8_t>(std::min(v >> shift, 255));
}

// The weight is cut to 8 bits: shift 8 with nine neighbours gives 265, which becomes 9.
inline int Weight(int shift, int neighbours) { return static_cast<std::uint8_t>((1 << shift) + neighbours); }

// One output row from the horizontal sums of the rows above and below (either may be null at the
// picture's edges) and of the row itself.
template <int Bpp>
void CombineRow(std::uint8_t* out, const std::uint8_t* centre, const std::uint16_t* above, const std::uint16_t* mid,
                const std::uint16_t* below, int width, int shift) {
    // rowCount is 2 on the top and bottom rows and 3 elsewhere; height ≥ 2 ensures at least one
    // neighbour row.
    const int rowCount = 1 + (above != nullptr) + (below != nullptr);
    auto vertical = [&](int i) {
        int s = mid[i];
        if (above) s += above[i];
        if (below) s += below[i];
        return s;
    };
    // An end column sums two pixels per row, so a corner has n = 4 and an edge column between rows
    // has n = 6.
    const int edgeWeight = Weight(shift, 2 * rowCount);
    for (int c = 0; c < 3; ++c) {
        out[c] = SharpenValue(edgeWeight, centre[c], vertical(c), shift);
        const int last = width - 1;
        out[last * Bpp + c] = SharpenValue(edgeWeight, centre[last * Bpp + c], vertical(last * 3 + c), shift);
    }
    const int weight = Weight(shift, 3 * rowCount);
    if constexpr (Bpp == 3) {
        const int end = (width - 1) * 3;
        // The interior loop is split by case so it carries no null checks per channel.
        if (above && below) {
            for (int i = 3; i < end; ++i)
                out[i] = SharpenValue(weight, centre[i], above[i] + mid[i] + below[i], shift);
        } else {
            const std::uint16_t* other = above ? above : below;
            for (int i = 3; i < end; ++i) out[i] = SharpenValue(weight, centre[i], mid[i] + other[i], shift);
        }
    } else {
        for (int x = 1; x < width - 1; ++x)
            for (int c = 0; c < 3; ++c)
                out[x * Bpp + c] = SharpenValue(weight, centre[x * Bpp + c], vertical(x * 3 + c), shift);
    }
}

template <int Bpp>
void SharpenRowsImpl(std::uint8_t* const* dst, const std::uint8_t* const* src, int width, int height, int shift,
                     int rowBegin, int rowEnd, std::uint16_t* work) {
    const std::size_t rowSums = static_cast<std::size_t>(width) * 3;
    // Three sum rows used in rotation: the row above, this row and the row below.
    std::uint16_t* slot[3] = {work, work + rowSums, work + 2 * rowSums};
    // Each row's sums live in slot row mod 3, so the rows above, at and below any y never share a
    // slot.
    auto sumsOf = [&](int row) { return slot[((row % 3) + 3) % 3]; };
    // The sums of rowBegin − 1 (when it exists) and rowBegin are primed from the source, so a band
    // starting mid-picture needs nothing from other calls.
    for (int r = std::max(rowBegin - 1, 0); r <= std::min(rowBegin, height - 1); ++r) HorizontalSums<Bpp>(src[r], width, sumsOf(r));
    for (int y = rowBegin; y < rowEnd; ++y) {
        // The sums of y + 1 overwrite the slot of y − 2, which no later row reads.
        if (y + 1 < height) HorizontalSums<Bpp>(src[y + 1], width, sumsOf(y + 1));
        const std::uint16_t* above = y > 0 ? sumsOf(y - 1) : nullptr;
        const std::uint16_t* below = y + 1 < height ? sumsOf(y + 1) : nullptr;
        CombineRow<Bpp>(dst[y], src[y], above, sumsOf(y), below, width, shift);
    }
}

}  // namespace

void SharpenRows(std::uint8_t* const* destinationRows, const std::uint8_t* const* sourceRows, int width, int height,
                 int bytesPerPixel, int shift, int rowBegin, int rowEnd, std::uint16_t* work) {
    // Pictures narrower or shorter than two pixels, and empty bands, leave the destination
    // unwritten.
    if (width < 2 || height < 2 || rowBegin >= rowEnd) return;
    // Any pixel size other than 4 is handled as 3 bytes.
    if (bytesPerPixel == 4)
        SharpenRowsImpl<4>(destinationRows, sourceRows, width, height, shift, rowBegin, rowEnd, work);
    else
        SharpenRowsImpl<3>(destinationRows, sourceRows, width, height, shift, rowBegin, rowEnd, work);
}

void SharpenRowsReference(std::uint8_t* const* destinationRows, const std::uint8_t* const* sourceRows, int width,
                          int height, int bytesPerPixel, int shift) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                // n counts the neighbourhood pixels inside the picture, which sets the same weight
                // the fast kernel derives from rowCount.
                int sum = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int yy = y + dy, xx = x + dx;
                        if (yy < 0 || yy >= height || xx < 0 || xx >= width) continue;
                        sum += sourceRows[yy][xx * bytesPerPixel + c];
                        ++n;
                    }
                const int centre = sourceRows[y][x * bytesPerPixel + c];
                destinationRows[y][x * bytesPerPixel + c] = SharpenValue(Weight(shift, n), centre, sum, shift);
            }
}
