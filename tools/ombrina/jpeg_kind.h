// JPEG files that are valid but of a kind the picture reader does not decode: it reports them as it
// reports a damaged file, and a user who saved a CMYK JPEG from a print workflow deserves to hear
// what the file is rather than that it is broken.
#pragma once

#include <string>

// "a CMYK JPEG", "a 12-bit JPEG" and the like when the file's frame header shows a kind the reader
// does not decode; empty for an ordinary JPEG, or when the file is not a JPEG or cannot be read.
std::string UnsupportedJpegKind(const std::string& path);
