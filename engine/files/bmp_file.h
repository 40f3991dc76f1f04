// BMP files: a reader that accepts what the platform's bitmap loader accepts (1-, 4- and 8-bit
// palettes, RLE4 and RLE8, 16-bit 5-5-5 and bit fields, 24-bit, 32-bit with or without bit fields,
// bottom-up or top-down rows, the 12-byte core header and the 40- to 124-byte information headers),
// and a writer of the plain 54-byte-header form.
#pragma once

#include "picture/decoded_picture.h"

#include <cstddef>
#include <cstdint>

// Decodes a whole BMP file held in memory into a new bottom-up section of `bitCount` (24 or 32) bits.
// 0, 13 for anything malformed or cut short, 8 for pictures over the pixel cap.
[[nodiscard]] int DecodeBmp(const std::uint8_t* data, std::size_t size, int bitCount, HBITMAP& result);

// Reads the named BMP file into `picture` (handle, pixels and header; no comment). Windows error code:
// 2 for an empty name, 13 when the file is not a BMP or is malformed.
[[nodiscard]] int ReadBmpFile(const char* fileName, int bitCount, DecodedPicture& picture);

// Writes `bits` (memory order, bottom line first for a positive height) as a BMP file with a 14-byte
// file header and a 40-byte information header taken from `header`, compression always BI_RGB.
// Windows error code; 87 when the picture is empty; an existing file stays intact on failure.
[[nodiscard]] int WriteBmpFile(const char* fileName, const BITMAPV4HEADER& header, const void* bits);
