// PNG pictures through libpng, for the outside codec plugin: any PNG (palette, grey, 16-bit,
// interlaced, with or without alpha) read into a 24- or 32-bit section; sections written as 8-bit
// RGB (24-bit) or RGBA with the fourth byte as alpha (32-bit).
#pragma once

#include "picture/dib_section.h"

#include <cstddef>

// Supplies up to `size` bytes; returns the count (0 at the end) or -1 on failure.
using PngReadFunction = long long (*)(void* context, void* buffer, std::size_t size);

// Decodes a PNG into a new bottom-up section of `bitCount` (24 or 32) bits. 0; 13 for data that is
// not a PNG, is malformed or cut short; 8 for pictures over the pixel cap or when memory runs out.
// For 32 bits a picture without alpha gets an opaque fourth byte (255).
[[nodiscard]] int DecodePng(PngReadFunction read, void* context, int bitCount, HBITMAP& result);

// Writes `bitmap` as a PNG file; an existing file stays intact on failure. Windows error code.
[[nodiscard]] int WritePngFile(const char* fileName, HBITMAP bitmap);
