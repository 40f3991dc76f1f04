// Device-independent bitmap sections: pixel memory plus the header that describes it. A bitmap
// "handle" is a pointer to one of these; whoever holds the handle deletes it with DeleteDibSection.
#pragma once

#include "win_types.h"

#include <cstddef>
#include <cstdint>

struct DibSection {
    BITMAPV4HEADER header;  // as given at creation; height positive means bottom-up rows
    std::uint8_t* bits;     // first byte of the first memory row
    std::size_t stride;     // bytes per row
    std::size_t byteSize;   // stride × |height|
    std::size_t mappedSize; // large sections are mapped pages (0: heap memory)
};
using HBITMAP = DibSection*;

// Pixel memory above this is refused before allocation: such a picture is not a photograph.
inline constexpr std::uint64_t kMaxPixelBytes = std::uint64_t{1} << 30;

// Row stride of a picture of this bit count, rows padded to 4 bytes (Windows DIB rule).
inline std::size_t DibStride(std::int64_t width, int bitCount) {
    return static_cast<std::size_t>(((width * bitCount + 31) / 32) * 4);
}

// True when a picture of this size and bit count may be allocated (positive sizes, under the cap).
bool DibSizeAllowed(std::int64_t width, std::int64_t height, int bitCount);

// Fills a header for a 24-bit (BI_RGB) or 32-bit (BI_BITFIELDS with alpha mask) bottom-up picture.
BITMAPV4HEADER MakeDibHeader(std::int32_t width, std::int32_t height, int bitCount);

// Creates a zero-filled section for a 24- or 32-bit header (any compression of those two is kept as
// given). Returns null for other bit counts, absurd sizes or when memory is exhausted.
HBITMAP CreateDibSection(const BITMAPV4HEADER& header);
void DeleteDibSection(HBITMAP section);

// Copies `source` into a new bottom-up section of `bitCount` (24 or 32) bits, as GetDIBits would:
// 32 → 24 drops the fourth byte, 24 → 32 writes it as zero. `result` is null on failure and the
// return value a Windows error code. The source is not changed.
[[nodiscard]] int ConvertDibSection(HBITMAP source, int bitCount, HBITMAP& result);

// Memory row `i` of a section (row 0 is the bottom line of a bottom-up picture).
inline std::uint8_t* DibRow(HBITMAP section, std::int64_t i) {
    return section->bits + static_cast<std::size_t>(i) * section->stride;
}
