// Decoding JPEG files and JPEG data in memory into a new bottom-up section of 24 or 32 bits, with
// the text of the last COM marker as the comment.
#pragma once

#include "picture/decoded_picture.h"

#include <cstddef>

// A progressive file needs one pass over its picture per scan; real encoders use about ten, so a
// file with more than this many scans is refused instead of decoded for minutes. Large pictures
// are held to fewer scans by the block visits their size can need (jpeg_limits.h).
inline constexpr int kMaxJpegScans = 500;

// Results: 0; 2 for an empty name or a missing record; the system error code when the file cannot be
// opened; 8 for a picture over the pixel cap or when memory runs out; 1 when decoding fails, which
// includes data that is cut short (also when an end marker closes it early) or too short for the
// picture it claims, CMYK, 12-bit and arithmetic-coded files, and too many scans. On success the
// record holds the section and a malloc'ed comment (or null); otherwise it is untouched. With
// `threads` above 1, a second thread faults in a large picture's fresh memory while it is decoded.
[[nodiscard]] int ReadJpegFile(const char* fileName, int bitCount, DecodedPicture* picture, int threads = 1);
[[nodiscard]] int ReadJpegMemory(const void* data, std::size_t length, int bitCount, DecodedPicture* picture);

// A preview of a JPEG file, decoded by libjpeg at 1/2, 1/4 or 1/8 of its size: the smallest of these
// whose longer side still reaches `longestSide` (the full size when none does), as a 24-bit section.
// Costs a fraction of a full decode; the same limits against hostile files apply, judged on the
// full picture the data describes. Results as ReadJpegFile; 87 for a `longestSide` below 1.
[[nodiscard]] int ReadJpegFileReduced(const char* fileName, int longestSide, DecodedPicture* picture);

// The scale denominator (1, 2, 4 or 8) a reduced decode of a width × height picture uses.
unsigned JpegReductionFor(unsigned width, unsigned height, int longestSide);
