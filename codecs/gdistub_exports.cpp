// The five entry points the engine binds by name. Only these leave the library (see gdistub.map).
#include "error_codes.h"
#include "file.h"
#include "files/outside_codec.h"
#include "png_codec.h"

#include <cstring>

#define GDISTUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The Windows code for a format this library does not write.
constexpr int kNotSupported = 50;

long long ReadFromFile(void* context, void* buffer, std::size_t size) {
    std::size_t got = 0;
    return static_cast<File*>(context)->Read(buffer, size, got) == 0 ? static_cast<long long>(got) : -1;
}

long long ReadFromStream(void* context, void* buffer, std::size_t size) {
    auto* stream = static_cast<PictureStream*>(context);
    return stream->read(stream->context, buffer, size);
}

bool HasExtension(const char* fileName, const char* extension) {
    const char* dot = std::strrchr(fileName, '.');
    return dot != nullptr && strcasecmp(dot, extension) == 0;
}

int Hand(HBITMAP section, DecodedPicture* picture) {
    picture->handle = section;
    picture->bits = section->bits;
    picture->header = section->header;
    picture->comment = nullptr;
    return win_error::kSuccess;
}

int LoadFile(const char* fileName, DecodedPicture* picture, int bitCount) {
    if (fileName == nullptr || *fileName == '\0' || picture == nullptr) return win_error::kFileNotFound;
    File file;
    if (int err = file.OpenRead(fileName)) return err;
    HBITMAP section = nullptr;
    const int err = DecodePng(ReadFromFile, &file, bitCount, section);
    return err != 0 ? err : Hand(section, picture);
}

int LoadStream(PictureStream* stream, DecodedPicture* picture, int bitCount) {
    if (stream == nullptr || stream->read == nullptr || picture == nullptr) return win_error::kInvalidParameter;
    HBITMAP section = nullptr;
    const int err = DecodePng(ReadFromStream, stream, bitCount, section);
    return err != 0 ? err : Hand(section, picture);
}

}  // namespace

// The quality matters only to lossy formats; PNG is the one format written here.
GDISTUB_EXPORT int SaveBitmapAsFileImpl(const char* fileName, HBITMAP bitmap, int /*quality*/) {
    if (fileName == nullptr || *fileName == '\0' || bitmap == nullptr) return win_error::kInvalidParameter;
    if (!HasExtension(fileName, ".png")) return kNotSupported;
    return WritePngFile(fileName, bitmap);
}

// Readers recognise PNG by its signature, whatever the name says.
GDISTUB_EXPORT int LoadBitmapFromFileImpl(const char* fileName, DecodedPicture* picture) {
    return LoadFile(fileName, picture, 24);
}

GDISTUB_EXPORT int LoadBitmapFromFileImpl32(const char* fileName, DecodedPicture* picture) {
    return LoadFile(fileName, picture, 32);
}

GDISTUB_EXPORT int LoadBitmapFromStreamImpl(PictureStream* stream, DecodedPicture* picture) {
    return LoadStream(stream, picture, 24);
}

GDISTUB_EXPORT int LoadBitmapFromStreamImpl32(PictureStream* stream, DecodedPicture* picture) {
    return LoadStream(stream, picture, 32);
}
