// The outside codec plugin (libgdistub.so): picture formats other than BMP and JPEG. Its five entry
// points are bound by name when the engine starts; each one that is missing stays empty, and the
// callers then answer -1.
#pragma once

#include "picture/decoded_picture.h"
#include "files/picture_stream.h"

#include <string>

// Entry point signatures, shared with the plugin. Results are Windows error codes (0 success). The
// record handed to a loader is zero-filled; on success it holds a section of the asked bit count.
extern "C" {
using SaveBitmapAsFileEntry = int (*)(const char* fileName, HBITMAP bitmap, int quality);
using LoadBitmapFromFileEntry = int (*)(const char* fileName, DecodedPicture* picture);
using LoadBitmapFromStreamEntry = int (*)(PictureStream* stream, DecodedPicture* picture);
}

inline constexpr const char* kOutsideCodecLibraryName = "libgdistub.so";

struct OutsideCodecEntries {
    SaveBitmapAsFileEntry saveBitmapAsFile = nullptr;
    LoadBitmapFromFileEntry loadBitmapFromFile = nullptr;      // 24-bit result
    LoadBitmapFromFileEntry loadBitmapFromFile32 = nullptr;    // 32-bit result
    LoadBitmapFromStreamEntry loadBitmapFromStream = nullptr;  // 24-bit result
    LoadBitmapFromStreamEntry loadBitmapFromStream32 = nullptr;
};

// The entries bound now (each may be null).
const OutsideCodecEntries& OutsideCodec();

// Unbinds, then loads `library` (a path, or a bare name looked for in the engine's own folder and
// then on the loader's path) and binds whichever entries it has. True when the library was loaded.
// The engine does this once with kOutsideCodecLibraryName before main; tests call it explicitly.
bool BindOutsideCodec(const std::string& library);
// Clears all entries and unloads the library.
void UnbindOutsideCodec();
