// Builders of BMP and JPEG data for the picture file tests, and the corpus of malformed files made
// from them at test time.
#pragma once

#include "win_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace picture_files_test {

// A BMP file described field by field; BuildBmp lays it out (file header, information header with
// masks inside it from 52 bytes on, masks after a 40-byte header, colour table, pixels).
struct BmpRecipe {
    std::int32_t width = 1;
    std::int32_t height = 1;
    int bitCount = 24;
    std::uint32_t compression = BI_RGB;
    std::uint32_t headerSize = 40;        // 12 writes the core header
    std::uint32_t colourCount = 0;        // biClrUsed as written
    std::vector<std::uint32_t> palette;   // 0x00RRGGBB entries as written
    std::vector<std::uint32_t> masks;     // red, green, blue[, alpha] for BI_BITFIELDS
    std::vector<std::uint8_t> pixels;     // stored lines or run-length data, as written
    std::int64_t pixelOffset = -1;        // bfOffBits; -1 means right after the table
};
std::vector<std::uint8_t> BuildBmp(const BmpRecipe& recipe);

// Stored line bytes for a picture given as one value per pixel (palette index or packed pixel),
// lines from the bottom, padded to 4 bytes.
std::vector<std::uint8_t> PackLines(const std::vector<std::uint32_t>& values, int width, int height, int bitCount);

// JPEG data of a `width` × `height` photograph-like picture, baseline, with optional comment.
std::vector<std::uint8_t> MakeJpeg(int width, int height, int quality, const char* comment = nullptr);
// A progressive JPEG with `scans` scans (at least the ~2000 a legal script allows, then repeated).
std::vector<std::uint8_t> MakeManyScanJpeg(int width, int height, int scans);
// A CMYK JPEG written through libjpeg's own CMYK path.
std::vector<std::uint8_t> MakeCmykJpeg(int width, int height);
// An arithmetic-coded JPEG of the same ramp.
std::vector<std::uint8_t> MakeArithmeticJpeg(int width, int height);
// A greyscale JPEG with a horizontal ramp.
std::vector<std::uint8_t> MakeGreyJpeg(int width, int height);
// Inserts a COM marker with these bytes right after the start marker.
std::vector<std::uint8_t> InsertComment(const std::vector<std::uint8_t>& jpeg, const std::string& text);
// Offset of the first marker `code` (the 0xFF byte), or -1.
long FindMarker(const std::vector<std::uint8_t>& jpeg, std::uint8_t code);
// The same data claiming another picture size (in its baseline or progressive frame header).
std::vector<std::uint8_t> WithClaimedSize(std::vector<std::uint8_t> jpeg, int width, int height);
// The first `length` bytes closed with an end-of-image marker, as a careless cutter leaves a file.
std::vector<std::uint8_t> CutAndClosed(const std::vector<std::uint8_t>& jpeg, std::size_t length);
// Where each scan's coded data begins (after its header) and ends (at the next marker that is not
// a restart).
struct ByteRange { std::size_t begin, end; };
std::vector<ByteRange> ScanData(const std::vector<std::uint8_t>& jpeg);

// The result a malformed file must give when loaded, or kAnyResult where several are sound (a run
// that only leaves the picture, a progressive file cut between two scans).
inline constexpr int kAnyResult = -1000;
struct CorpusEntry {
    std::string name;
    std::vector<std::uint8_t> bytes;
    int expected;
};
std::vector<CorpusEntry> MalformedBmpCorpus();
std::vector<CorpusEntry> MalformedJpegCorpus();

}  // namespace picture_files_test
