#include "credit_mark.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace corvato {

namespace {

constexpr int kFracBits = 18;                // source positions: 1.0 = 262144
constexpr int kWeightShift = kFracBits - 8;  // weights keep the top 8 fraction bits

constexpr int kNarrowBelow = 800;
constexpr int kFullSizeFrom = 2000;
constexpr int kNarrowTile = 280;
constexpr int kFullSizeTile = 700;

// a · num / den in 64 bits: pictures may be 8191 wide and marks come from outside.
int Scaled(int a, int num, int den) { return static_cast<int>(std::int64_t{a} * num / den); }

}  // namespace

CreditMarkLayout CreditMarkLayoutFor(int pictureWidth, int markWidth, int markHeight) {
    CreditMarkLayout layout;
    if (pictureWidth <= 0 || markWidth <= 0 || markHeight <= 0) return layout;
    if (pictureWidth < kNarrowBelow) {
        // trunc(size · 0.4), which for whole sizes is size · 2 / 5 exactly
        layout.markWidth = Scaled(markWidth, 2, 5);
        layout.markHeight = Scaled(markHeight, 2, 5);
        layout.tileWidth = kNarrowTile;
    } else if (pictureWidth >= kFullSizeFrom) {
        layout.markWidth = markWidth;
        layout.markHeight = markHeight;
        layout.tileWidth = kFullSizeTile;
    } else {
        layout.markWidth = Scaled(pictureWidth, markWidth, kFullSizeFrom);
        layout.markHeight = Scaled(pictureWidth, markHeight, kFullSizeFrom);
        layout.tileWidth = Scaled(pictureWidth, kFullSizeTile, kFullSizeFrom);
    }
    layout.tileWidth = std::min(layout.tileWidth, pictureWidth);
    if (layout.markWidth <= 0 || layout.markHeight <= 0 || layout.tileWidth <= 0) return CreditMarkLayout{};
    layout.copies = pictureWidth / layout.tileWidth;
    layout.step = pictureWidth / layout.copies;
    return layout;
}

void ScaleRows32(std::uint8_t* const* destinationRows, int destinationWidth, int destinationHeight,
                 const std::uint8_t* const* sourceRows, int sourceWidth, int sourceHeight) {
    if (destinationWidth <= 0 || destinationHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    const std::int64_t stepX = (std::int64_t{sourceWidth - 1} << kFracBits) / destinationWidth;
    const std::int64_t stepY = (std::int64_t{sourceHeight - 1} << kFracBits) / destinationHeight;
    std::int64_t fy = 0;
    for (int row = 0; row < destinationHeight; ++row, fy += stepY) {
        std::uint8_t* out = destinationRows[row];
        const std::int64_t iy = fy >> kFracBits;
        const bool rowInside = iy < sourceHeight - 1;
        const std::uint32_t wy = static_cast<std::uint32_t>((fy >> kWeightShift) & 255);
        const std::uint8_t* p0 = rowInside ? sourceRows[iy] : nullptr;
        const std::uint8_t* p1 = rowInside ? sourceRows[iy + 1] : nullptr;
        std::int64_t fx = 0;
        for (int col = 0; col < destinationWidth; ++col, fx += stepX, out += 4) {
            const std::int64_t ix = fx >> kFracBits;
            if (!rowInside || ix >= sourceWidth - 1) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            const std::uint32_t wx = static_cast<std::uint32_t>((fx >> kWeightShift) & 255);
            const std::uint32_t w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy);
            const std::uint32_t w01 = (256 - wx) * wy, w11 = wx * wy;
            const std::uint8_t* a = p0 + ix * 4;
            const std::uint8_t* b = p1 + ix * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<std::uint8_t>((a[c] * w00 + a[c + 4] * w10 + b[c] * w01 + b[c + 4] * w11) >> 16);
        }
    }
}

void BlendCreditMarkRow(std::uint8_t* pictureRow, const std::uint8_t* markRow, int count) {
    for (int i = 0; i < count; ++i, pictureRow += 3, markRow += 4) {
        const unsigned alpha = markRow[3];
        if (alpha == 0) continue;
        // trunc(alpha · 0.3): for every 8-bit alpha the same as alpha · 3 / 10 in integers
        const unsigned k = alpha * 3 / 10;
        for (int c = 0; c < 3; ++c)
            pictureRow[c] = static_cast<std::uint8_t>((markRow[c] * k + pictureRow[c] * (256 - k)) >> 8);
    }
}

void StampCreditMark(Bitmap24& picture, const Bitmap32& mark) {
    const int w = picture.Width(), h = picture.Height();
    if (w <= 0 || h <= 0 || mark.GetRows() == nullptr || picture.GetRows() == nullptr) return;
    const CreditMarkLayout layout = CreditMarkLayoutFor(w, mark.Width(), mark.Height());
    if (layout.copies <= 0) return;

    // The scaled mark in plain memory: it lives only for this call and needs no picture object.
    const int mw = layout.markWidth, mh = layout.markHeight;
    std::vector<std::uint8_t> scaled;
    std::vector<std::uint8_t*> scaledRows;
    try {
        scaled.resize(static_cast<std::size_t>(mw) * 4 * mh);
        scaledRows.resize(static_cast<std::size_t>(mh));
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int r = 0; r < mh; ++r) scaledRows[r] = scaled.data() + static_cast<std::size_t>(r) * mw * 4;
    ScaleRows32(scaledRows.data(), mw, mh, mark.GetRows(), mark.Width(), mark.Height());

    // Placed in picture terms (rows from the top), as the mark is drawn: its middle row on the
    // picture's middle row. Memory rows run from the bottom in both pictures, so the mark's
    // top-down row r is its memory row mh − 1 − r and lands on picture memory row h − 1 − (top + r).
    const int top = h / 2 - mh / 2;
    const int firstRow = std::max(0, -top), lastRow = std::min(mh, h - top);
    std::uint8_t* const* pictureRows = picture.GetRows();
    for (int i = 0; i < layout.copies; ++i) {
        const int left = i * layout.step;
        const int firstCol = std::max(0, -left), lastCol = std::min(mw, w - left);
        if (firstCol >= lastCol) continue;
        for (int r = firstRow; r < lastRow; ++r) {
            std::uint8_t* target = pictureRows[h - 1 - (top + r)] + static_cast<std::size_t>(left + firstCol) * 3;
            const std::uint8_t* source = scaledRows[mh - 1 - r] + static_cast<std::size_t>(firstCol) * 4;
            BlendCreditMarkRow(target, source, lastCol - firstCol);
        }
    }
}

}  // namespace corvato
