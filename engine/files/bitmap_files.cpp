// Reading and writing the files of pictures: dispatch by extension to the BMP and JPEG units of the
// engine or to the outside codec plugin, and the factories that read a stream or JPEG data.
#include "picture/bitmap.h"

#include "files/bmp_file.h"
#include "error_codes.h"
#include "files/jpeg_reader.h"
#include "files/jpeg_writer.h"
#include "files/outside_codec.h"
#include "files/picture_file_type.h"

#include <cstdlib>
#include <new>
#include <type_traits>

namespace {

int ReadPictureFile(const char* fileName, int bitCount, DecodedPicture& decoded, int threads) {
    switch (PictureFileTypeOf(fileName)) {
    case PictureFileType::kBmp: return ReadBmpFile(fileName, bitCount, decoded);
    case PictureFileType::kJpeg: return ReadJpegFile(fileName, bitCount, &decoded, threads);
    case PictureFileType::kOther: break;
    }
    const OutsideCodecEntries& codec = OutsideCodec();
    LoadBitmapFromFileEntry load = bitCount == 32 ? codec.loadBitmapFromFile32 : codec.loadBitmapFromFile;
    if (load == nullptr) return win_error::kOutsideEntryMissing;
    return load(fileName, &decoded);
}

// The record's section and pixels become the picture's; the comment is copied by Attach. A section
// that does not match the picture's format is refused rather than given a wrong row table.
int AttachDecoded(DibPicture& picture, DecodedPicture& decoded) {
    const int result = picture.Attach(decoded) ? win_error::kSuccess : win_error::kNotEnoughMemory;
    if (result != 0) DeleteDibSection(decoded.handle);
    std::free(decoded.comment);
    decoded = DecodedPicture{};
    return result;
}

template <class Picture>
Picture* PictureFromStream(PictureStream* stream) {
    const OutsideCodecEntries& codec = OutsideCodec();
    LoadBitmapFromStreamEntry load =
        std::is_same_v<Picture, Bitmap32> ? codec.loadBitmapFromStream32 : codec.loadBitmapFromStream;
    if (load == nullptr || stream == nullptr) return nullptr;
    auto* picture = new (std::nothrow) Picture();
    if (picture == nullptr) return nullptr;
    DecodedPicture decoded{};
    const int err = load(stream, &decoded);
    if (err != 0) {
        DeleteDibSection(decoded.handle);
        std::free(decoded.comment);
        picture->Release();
        return nullptr;
    }
    if (AttachDecoded(*picture, decoded) != 0) {
        picture->Release();
        return nullptr;
    }
    return picture;
}

}  // namespace

int DibPicture::Load() { return LoadWithThreads(1); }

int DibPicture::LoadWithThreads(int threads) {
    FreePixels();
    FreeComment();
    DecodedPicture decoded{};
    const int err = ReadPictureFile(GetFileName(), bitsPerPixel_, decoded, threads);
    if (err != 0) {
        // A reader that failed hands nothing over; what a careless plugin left is freed all the same.
        DeleteDibSection(decoded.handle);
        std::free(decoded.comment);
        return err;
    }
    return AttachDecoded(*this, decoded);
}

int DibPicture::Save() {
    const char* fileName = GetFileName();
    switch (PictureFileTypeOf(fileName)) {
    case PictureFileType::kBmp:
        if (handle_ == nullptr) return win_error::kInvalidParameter;
        return WriteBmpFile(fileName, header_, bits_);
    case PictureFileType::kJpeg: return WriteJpegFile(fileName, handle_, comment_, quality_);
    case PictureFileType::kOther: break;
    }
    SaveBitmapAsFileEntry save = OutsideCodec().saveBitmapAsFile;
    if (save == nullptr) return win_error::kOutsideEntryMissing;
    return save(fileName, handle_, quality_);
}

std::uint8_t* Bitmap24::EncodeJpegToMemory(std::uint32_t& length) const {
    length = 0;
    JpegMemoryWriter writer;
    std::uint32_t needed = 0;
    if (writer.Write(GetHandle(), GetComment(), GetQuality(), nullptr, needed) != 0) return nullptr;
    auto* data = static_cast<std::uint8_t*>(std::malloc(needed > 0 ? needed : 1));
    if (data == nullptr) return nullptr;
    std::uint32_t copied = needed;
    if (writer.Write(GetHandle(), GetComment(), GetQuality(), data, copied) != 0) {
        std::free(data);
        return nullptr;
    }
    length = copied;
    return data;
}

Bitmap24* CreateBitmap24FromStream(PictureStream* stream) { return PictureFromStream<Bitmap24>(stream); }
Bitmap32* CreateBitmap32FromStream(PictureStream* stream) { return PictureFromStream<Bitmap32>(stream); }

Bitmap24* CreateBitmap24FromJpeg(const void* data, std::uint32_t length) {
    auto* picture = new (std::nothrow) Bitmap24();
    if (picture == nullptr) return nullptr;
    DecodedPicture decoded{};
    if (ReadJpegMemory(data, length, 24, &decoded) != 0 || AttachDecoded(*picture, decoded) != 0) {
        picture->Release();
        return nullptr;
    }
    return picture;
}
