// Which reader and writer a picture file goes to, chosen by the extension of its name.
#pragma once

enum class PictureFileType {
    kBmp,
    kJpeg,
    kOther,  // every other extension, or none: the outside codec plugin
};

// The extension is the text from the last "." of the name (folders included, as a plain name
// search would), compared without regard to ASCII case: ".bmp" is BMP; ".jpg", ".jpeg" and ".jpe"
// are JPEG. A null or empty name, or one without a dot, is kOther.
PictureFileType PictureFileTypeOf(const char* fileName);

// The position of the last "." in `name` that is a character of its own, not a byte inside a
// multibyte character; null when there is none.
const char* FindLastDot(const char* name);
