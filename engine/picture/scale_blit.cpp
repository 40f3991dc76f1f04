/*
 * Scales bilinearly in fixed point: each destination pixel inside the clipped rectangle gets a
 * source position that advances by a constant step per column and per row. Its top 8 fraction bits
 * weight the four surrounding source pixels.
 */
#include "picture/scale_blit.h"

#include "picture/bitmap.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr int kFracBits = 18;              // source positions carry 18 fraction bits (1.0 = 262144)
constexpr int kWeightShift = kFracBits - 8;  // weights keep the top 8 fraction bits (0..255)
}  // namespace

int ScaleBlit24(Bitmap24* destination, const Bitmap24* source, int x, int y, int w, int h) {
    if (destination == nullptr || source == nullptr || w <= 0 || h <= 0) return 0;
    const int dw = destination->Width(), dh = destination->Height();
    const int sw = source->Width(), sh = source->Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return 0;

    // 64-bit positions: the same values as 32-bit ones wherever those do not overflow.
    const std::int64_t stepX = (std::int64_t{sw - 1} << kFracBits) / w;
    // The step spreads the source's first to last pixel over w destination pixels, e.g. sw = 101,
    // w = 200 gives 100·262144/200 = 131072, half a source pixel per column.
    const std::int64_t stepY = (std::int64_t{sh - 1} << kFracBits) / h;

    const std::int64_t left = x, right = std::int64_t{x} + w;
    // Destination memory rows run bottom-up while y counts from the top: dh = 100, y = 10, h = 20
    // gives memory rows 70 to 89.
    const std::int64_t bottomRow = std::int64_t{dh} - y - h;  // memory row of the rectangle's bottom line
    const std::int64_t topRowEnd = bottomRow + h;
    const std::int64_t x0 = std::max<std::int64_t>(left, 0), x1 = std::min<std::int64_t>(right, dw);
    const std::int64_t r0 = std::max<std::int64_t>(bottomRow, 0), r1 = std::min<std::int64_t>(topRowEnd, dh);
    // A rectangle entirely outside the destination writes nothing but still counts as success.
    if (x0 >= x1 || r0 >= r1) return 1;

    // Clipped-off columns and rows on the left and bottom still advance the source position, so
    // the visible part matches an unclipped draw.
    const std::int64_t fx0 = (x0 - left) * stepX;
    std::int64_t fy = (r0 - bottomRow) * stepY;
    std::uint8_t* const* dstRows = destination->GetRows();
    const std::uint8_t* const* srcRows = source->GetRows();
    for (std::int64_t row = r0; row < r1; ++row, fy += stepY) {
        std::uint8_t* out = dstRows[row] + x0 * 3;
        const std::int64_t iy = fy >> kFracBits;
        // iy must stay below sh − 1 so that row iy + 1 exists; positions on the last source row
        // therefore come out black.
        const bool rowInside = fy >= 0 && iy < sh - 1;
        const std::uint32_t wy = static_cast<std::uint32_t>((fy >> kWeightShift) & 255);
        const std::uint8_t* p0 = rowInside ? srcRows[iy] : nullptr;
        const std::uint8_t* p1 = rowInside ? srcRows[iy + 1] : nullptr;
        std::int64_t fx = fx0;
        for (std::int64_t col = x0; col < x1; ++col, fx += stepX, out += 3) {
            const std::int64_t ix = fx >> kFracBits;
            if (!rowInside || fx < 0 || ix >= sw - 1) {
                out[0] = out[1] = out[2] = 0;
                continue;
            }
            const std::uint32_t wx = static_cast<std::uint32_t>((fx >> kWeightShift) & 255);
            // The four weights add up to 65536, so the >> 16 below keeps every channel within
            // 0..255.
            const std::uint32_t w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy);
            const std::uint32_t w01 = (256 - wx) * wy, w11 = wx * wy;
            const std::uint8_t* a = p0 + ix * 3;
            const std::uint8_t* b = p1 + ix * 3;
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>((a[c] * w00 + a[c + 3] * w10 + b[c] * w01 + b[c + 3] * w11) >> 16);
        }
    }
    return 1;
}
