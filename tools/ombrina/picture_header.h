// The size a picture file says it has, read from its header alone: how much memory decoding it will
// take is known before a byte of it is decoded. JPEG, BMP and PNG are recognised by their contents,
// whatever the file's name.
#pragma once

#include <string>

struct PictureSize {
    int width = 0;
    int height = 0;
};

// False when the file cannot be read, is none of the three kinds, or its header gives no size
// (a JPEG whose height comes only after its first scan, a size of zero, a header cut short).
bool ReadPictureSize(const std::string& path, PictureSize& size);
