// Small helpers shared by the fuzz targets: a scratch file for readers that take a path, and the
// little pictures the targets convert and draw into.
#pragma once

#include "picture/bitmap.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Writes the bytes to this process's scratch file with the given extension (one file per
// extension, reused by every run) and returns its path; empty when it cannot be written.
std::string WriteScratch(const std::uint8_t* data, std::size_t size, const char* extension);

// A small photograph with some texture, made once and shared (do not change it).
Bitmap24* SmallPhoto();

// The bytes as a zero-terminated text (anything after a zero byte is cut off, as a C reader would).
std::string AsText(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
