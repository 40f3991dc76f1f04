// Box-filter reduction of a whole bitmap section into a rectangle of another: each destination
// pixel is the integer average of one kx × ky block of the source, blocks stepping in 1/64 pixel so
// that for a ratio that is not whole the remainder of each step is skipped.
#pragma once

#include "picture/dib_section.h"

#include <cstddef>
#include <cstdint>

namespace corvato {

// The geometry of one reduction, all in pixels, rows counted upward from the bottom line.
struct DecimateGeometry {
    std::int64_t blockWidth;   // kx = W / cx
    std::int64_t blockHeight;  // ky = H / cy
    std::int64_t stepX;        // sx = W · 64 / cx, in 1/64 pixel
    std::int64_t stepY;        // sy = H · 64 / cy
    std::int64_t firstColumn;  // clipped rectangle: rectangle-relative columns i in [first, end)
    std::int64_t endColumn;
    std::int64_t firstRow;     // rectangle-relative rows j (upward from the lower edge) in [first, end)
    std::int64_t endRow;
    std::int64_t destinationColumn0;  // destination column of i = 0
    std::int64_t destinationRow0;     // destination row (upward from the bottom) of j = 0
};

// A section seen upward from its bottom line, whichever way its rows lie in memory.
struct SectionRows {
    std::uint8_t* bits = nullptr;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::ptrdiff_t upStep = 0;  // bytes from one line to the one above it
    std::uint8_t* bottom = nullptr;

    std::uint8_t* Up(std::int64_t k) const { return bottom + upStep * static_cast<std::ptrdiff_t>(k); }
};

// False unless the section is usable with `bitCount` bits per pixel (pixels present, stride and
// size consistent with the header).
bool DescribeSection(HBITMAP section, int bitCount, SectionRows& out);

// Rows [rowBegin, rowEnd) of destination lines, each kernel call reducing all clipped columns of the
// rectangle. The reference sums each block directly; the fast kernel first adds the block's lines
// into a column accumulator on the stack. Both give identical pixels.
void DecimateRowsReference(const SectionRows& dst, const SectionRows& src, const DecimateGeometry& g,
                           int channels, std::int64_t rowBegin, std::int64_t rowEnd);
void DecimateRowsFast(const SectionRows& dst, const SectionRows& src, const DecimateGeometry& g,
                      int channels, std::int64_t rowBegin, std::int64_t rowEnd);

enum class DecimateResult {
    kRefused,        // a section unusable, cx or cy not positive, the source smaller than cx × cy,
                     // or both handles the same section: nothing drawn
    kNothingToDraw,  // the rectangle lies wholly outside the destination
    kDrawn,
};

// The whole operation on two sections of `bitCount` (24 or 32) bits: checks, geometry, clipping,
// kernel. `useReference` picks the plain kernel (tests compare the two).
DecimateResult DecimateSection(HBITMAP dst, HBITMAP src, int x, int y, int cx, int cy, int bitCount,
                               bool useReference = false);

}  // namespace corvato
