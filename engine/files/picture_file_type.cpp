#include "files/picture_file_type.h"

#include <cstring>
#include <initializer_list>

// The byte 0x2E never occurs inside a multibyte character of UTF-8 (all of whose non-first bytes are
// 0x80..0xBF) nor of Shift-JIS (whose second bytes are 0x40..0x7E and 0x80..0xFC), so a byte search
// finds exactly the "." characters. Walking the name by characters instead would need to know its
// encoding, and guessing wrong (a Shift-JIS lead byte 0xE0..0xEF looks like a three-byte UTF-8 lead)
// would step over a real dot.
const char* FindLastDot(const char* name) {
    return name != nullptr ? std::strrchr(name, '.') : nullptr;
}

namespace {

// ASCII-only case folding, so the answer does not depend on the process locale.
bool EqualsIgnoringAsciiCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}

}  // namespace

PictureFileType PictureFileTypeOf(const char* fileName) {
    const char* extension = FindLastDot(fileName);
    if (extension == nullptr) return PictureFileType::kOther;
    if (EqualsIgnoringAsciiCase(extension, ".bmp")) return PictureFileType::kBmp;
    for (const char* jpeg : {".jpg", ".jpeg", ".jpe"})
        if (EqualsIgnoringAsciiCase(extension, jpeg)) return PictureFileType::kJpeg;
    return PictureFileType::kOther;
}
