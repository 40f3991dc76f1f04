// 24-bit and 32-bit pictures in DIB-section memory: bottom-up rows, blue-green-red pixel order,
// with a row table, a JPEG quality and an optional comment.
#pragma once

#include "picture/decoded_picture.h"
#include "picture/file_object.h"
#include "files/picture_stream.h"

#include <cstdint>
#include <utility>

class DibPicture : public FileObject {
public:
    ~DibPicture() override;

    // Reads the named file by its extension (BMP, JPEG, or the outside codec); Windows error code.
    [[nodiscard]] int Load() override;
    // The same; with `threads` above 1, a large JPEG's fresh memory is faulted in on a second thread
    // while it is decoded.
    [[nodiscard]] int LoadWithThreads(int threads);
    // Writes the named file by its extension; Windows error code, -1 when the outside codec lacks it.
    [[nodiscard]] int Save() override;

    std::pair<int, int> GetSize() const { return {width_, height_}; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    int BytesPerPixel() const { return bitsPerPixel_ / 8; }
    std::size_t Stride() const;

    // Gives the picture new, black pixels; 1 on success, 0 for a 0×0 request or on failure.
    int Create(int width, int height);

    std::uint8_t* GetBits() const { return bits_; }
    // One pointer per memory row: entry 0 is the bottom line of the picture.
    std::uint8_t** GetRows() const { return rows_; }
    HBITMAP GetHandle() const { return handle_; }
    const BITMAPV4HEADER* GetHeader() const { return &header_; }

    int GetQuality() const { return quality_; }
    // 0 to 100; any other value is refused with 0.
    int SetQuality(int quality);
    const char* GetComment() const { return comment_; }
    // Copies `text` (null clears); 0 when memory is exhausted.
    int SetComment(const char* text);

    // Takes over the picture of a reader record: handle and pixels become this picture's, the
    // comment is copied. 1, or 0 when the record does not fit this class or memory for the row
    // table or the comment runs out; after 0 the record is still the caller's and this picture
    // is unchanged.
    int Attach(const DecodedPicture& picture);

    // Sharpens into `destination` (same class and size, both at least 2×2) with strength 1/2^shift.
    // 1 on success, 0 when refused.
    int Sharpen(DibPicture* destination, int shift);

protected:
    explicit DibPicture(int bitsPerPixel) : bitsPerPixel_(bitsPerPixel) {}
    // Deletes the handle and clears everything that describes the pixels.
    void FreePixels();
    void FreeComment();

private:
    int bitsPerPixel_;
    HBITMAP handle_ = nullptr;
    std::uint8_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int quality_ = 80;
    char* comment_ = nullptr;
    BITMAPV4HEADER header_{};
    std::uint8_t** rows_ = nullptr;
    std::uint16_t* sharpenWork_ = nullptr;  // three rows of horizontal sums, kept between calls
};

class Bitmap24 final : public DibPicture {
public:
    Bitmap24() : DibPicture(24) {}
    bool IsKindOf(int typeId) const override { return typeId == kTypeBitmap24; }

    // The picture as JPEG data (with comment and quality) in a new malloc'ed buffer; its length goes
    // to `length`. Null on failure.
    std::uint8_t* EncodeJpegToMemory(std::uint32_t& length) const;
};

class Bitmap32 final : public DibPicture {
public:
    Bitmap32() : DibPicture(32) {}
    bool IsKindOf(int typeId) const override { return typeId == kTypeBitmap32; }
};

// Factories: each returns a picture holding one reference, or null (having released what it made).
Bitmap24* CreateBitmap24();
Bitmap24* CreateBitmap24FromFile(const char* fileName);
Bitmap24* CreateBitmap24FromStream(PictureStream* stream);
Bitmap24* CreateBitmap24FromHandle(HBITMAP handle);
// `bits` must hold stride × height bytes laid out with this class's stride. Up to `threads` threads
// share a large copy.
Bitmap24* CreateBitmap24FromBits(const void* bits, int width, int height, int threads = 1);
Bitmap24* CreateBitmap24FromJpeg(const void* data, std::uint32_t length);

Bitmap32* CreateBitmap32();
Bitmap32* CreateBitmap32FromFile(const char* fileName);
Bitmap32* CreateBitmap32FromStream(PictureStream* stream);
Bitmap32* CreateBitmap32FromHandle(HBITMAP handle);
Bitmap32* CreateBitmap32FromBits(const void* bits, int width, int height);
