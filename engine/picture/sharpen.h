// The 3×3 sharpening kernel over rows of 24- or 32-bit pixels.
#pragma once

#include <cstddef>
#include <cstdint>

// Largest shift accepted: the kernel works in signed 16-bit numbers, so a larger one means nothing.
inline constexpr int kMaxSharpenShift = 15;

// 16-bit values the kernel needs as scratch: three rows of per-channel horizontal sums.
inline std::size_t SharpenWorkSize(int width) { return static_cast<std::size_t>(width) * 9; }

// Sharpens memory rows [rowBegin, rowEnd) of a width × height picture from `sourceRows` into
// `destinationRows`. For each of blue, green and red: v = f·centre − Σ(neighbourhood), with
// f = 2^shift + n (an 8-bit value, n = pixels of the 3×3 neighbourhood inside the picture),
// v taken as a signed 16-bit number; the result is 0 for negative v, else min(v >> shift, 255).
// The fourth byte of 32-bit pixels is not written. Needs width and height ≥ 2 and a work buffer of
// SharpenWorkSize(width) values. Source and destination must not share rows.
void SharpenRows(std::uint8_t* const* destinationRows, const std::uint8_t* const* sourceRows, int width,
                 int height, int bytesPerPixel, int shift, int rowBegin, int rowEnd, std::uint16_t* work);

// The same result computed pixel by pixel from the definition, kept to check the fast kernel.
void SharpenRowsReference(std::uint8_t* const* destinationRows, const std::uint8_t* const* sourceRows,
                          int width, int height, int bytesPerPixel, int shift);
