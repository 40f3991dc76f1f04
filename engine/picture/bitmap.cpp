/*
 * Implements pictures whose pixels live in a DIB section, with a table of row pointers, a comment
 * string and a sharpening buffer. Pixels arrive in two ways: Create allocates a zeroed section,
 * and Attach takes over one that a reader decoded; FreePixels undoes either. The factories make a
 * picture, fill it from a file, a bitmap handle or raw bytes, and release it on any failure, so
 * they return a ready picture or null.
 */
#include "picture/bitmap.h"

#include "picture/copy_on_threads.h"
#include "picture/sharpen.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Pixels and comment are freed separately, since either may be set without the other.
DibPicture::~DibPicture() {
    FreePixels();
    FreeComment();
}

std::size_t DibPicture::Stride() const { return DibStride(width_, bitsPerPixel_); }

// Also clears the header and the sharpening buffer, because that buffer is sized for the old
// width.
void DibPicture::FreePixels() {
    std::free(rows_);
    rows_ = nullptr;
    DeleteDibSection(handle_);
    handle_ = nullptr;
    bits_ = nullptr;
    width_ = 0;
    height_ = 0;
    header_ = BITMAPV4HEADER{};
    std::free(sharpenWork_);
    sharpenWork_ = nullptr;
}

void DibPicture::FreeComment() {
    std::free(comment_);
    comment_ = nullptr;
}

// Builds a row table in memory order for `height` rows starting at `bits`.
static std::uint8_t** MakeRowTable(std::uint8_t* bits, int height, std::size_t stride) {
    // Row i starts i × stride bytes in: with a stride of 3000, row 2 is at bits + 6000.
    auto** rows = static_cast<std::uint8_t**>(std::malloc(sizeof(std::uint8_t*) * static_cast<std::size_t>(height)));
    if (rows == nullptr) return nullptr;
    for (int i = 0; i < height; ++i) rows[i] = bits + static_cast<std::size_t>(i) * stride;
    return rows;
}

// A 0×0 request returns 0 without touching the picture. The same size with pixels present only
// clears them. Any other size frees the old pixels first, so a refused size such as 0×5 still
// leaves the picture empty.
int DibPicture::Create(int width, int height) {
    if (width == 0 && height == 0) return 0;
    if (width != width_ || height != height_ || handle_ == nullptr) {
        FreePixels();
        if (width <= 0 || height <= 0) return 0;
        const BITMAPV4HEADER header = MakeDibHeader(width, height, bitsPerPixel_);
        HBITMAP section = CreateDibSection(header);
        if (section == nullptr) return 0;
        std::uint8_t** rows = MakeRowTable(section->bits, height, section->stride);
        // The section is deleted so that a failed Create holds nothing.
        if (rows == nullptr) {
            DeleteDibSection(section);
            return 0;
        }
        handle_ = section;
        bits_ = section->bits;
        rows_ = rows;
        width_ = width;
        height_ = height;
        header_ = header;
        // A new section comes zeroed (fresh pages, or cleared when allocated): clearing it again
        // would only fault in every page of a picture that may never be drawn.
        return 1;
    }
    std::memset(bits_, 0, Stride() * static_cast<std::size_t>(height_));
    return 1;
}

int DibPicture::SetQuality(int quality) {
    // The unsigned cast turns negatives into huge values, so −1 is refused by the same compare as
    // 101.
    if (static_cast<unsigned>(quality) > 100u) return 0;
    quality_ = quality;
    return 1;
}

int DibPicture::SetComment(const char* text) {
    FreeComment();
    // A null text only clears, and counts as success.
    if (text == nullptr) return 1;
    comment_ = strdup(text);
    return comment_ != nullptr ? 1 : 0;
}

int DibPicture::Attach(const DecodedPicture& picture) {
    const BITMAPV4HEADER& header = picture.header;
    // The row table is built from the header alone, so it must describe the handed-over memory.
    if (picture.handle == nullptr || picture.bits == nullptr || header.bV4BitCount != bitsPerPixel_ ||
        header.bV4Width <= 0 || header.bV4Height <= 0 ||
        !DibSizeAllowed(header.bV4Width, header.bV4Height, bitsPerPixel_))
        return 0;
    // Everything that can fail comes before the picture takes anything over: a refusal leaves the
    // section with the caller, who deletes it, and this picture as it was.
    const std::size_t stride = DibStride(header.bV4Width, bitsPerPixel_);
    std::uint8_t** rows = MakeRowTable(static_cast<std::uint8_t*>(picture.bits), header.bV4Height, stride);
    if (rows == nullptr) return 0;
    char* comment = nullptr;
    // The comment copy is the last step that can fail; its failure frees the new row table and
    // leaves the picture untouched.
    if (picture.comment != nullptr && (comment = strdup(picture.comment)) == nullptr) {
        std::free(rows);
        return 0;
    }
    // Our handles own their memory, so a replaced picture is freed here rather than leaked.
    if (handle_ != nullptr && handle_ != picture.handle) DeleteDibSection(handle_);
    std::free(rows_);
    std::free(sharpenWork_);
    sharpenWork_ = nullptr;
    rows_ = rows;
    handle_ = picture.handle;
    bits_ = static_cast<std::uint8_t*>(picture.bits);
    width_ = header.bV4Width;
    height_ = header.bV4Height;
    header_ = header;
    FreeComment();
    comment_ = comment;
    return 1;
}

int DibPicture::Sharpen(DibPicture* destination, int shift) {
    if (destination == nullptr || destination->bitsPerPixel_ != bitsPerPixel_) return 0;
    if (destination->width_ != width_ || destination->height_ != height_) return 0;
    if (width_ < 2 || height_ < 2 || shift < 0 || shift > kMaxSharpenShift) return 0;
    // The buffer is allocated on first use for this width and then kept; FreePixels and Attach
    // drop it whenever the width may change.
    if (sharpenWork_ == nullptr) {
        sharpenWork_ = static_cast<std::uint16_t*>(std::malloc(SharpenWorkSize(width_) * sizeof(std::uint16_t)));
        if (sharpenWork_ == nullptr) return 0;
    }
    SharpenRows(destination->rows_, rows_, width_, height_, BytesPerPixel(), shift, 0, height_, sharpenWork_);
    return 1;
}

// ---- factories -------------------------------------------------------------------------------

template <class Picture>
static Picture* NewPicture() {
    return new (std::nothrow) Picture();
}

template <class Picture>
static Picture* PictureFromFile(const char* fileName) {
    Picture* picture = NewPicture<Picture>();
    if (picture == nullptr) return nullptr;
    picture->SetFileName(fileName);
    // Load returns an error code, so any non-zero value is failure.
    if (picture->Load() != 0) {
        picture->Release();
        return nullptr;
    }
    return picture;
}

template <class Picture>
static Picture* PictureFromHandle(HBITMAP handle) {
    Picture* picture = NewPicture<Picture>();
    if (picture == nullptr) return nullptr;
    DecodedPicture decoded{};
    HBITMAP converted = nullptr;
    // The handle is converted into a new section at this class's depth, and that section is the
    // one attached. If Attach refuses it, the converted section still belongs here and is deleted.
    if (handle == nullptr || ConvertDibSection(handle, picture->BitsPerPixel(), converted) != 0) {
        picture->Release();
        return nullptr;
    }
    decoded.handle = converted;
    decoded.bits = converted->bits;
    decoded.header = converted->header;
    if (!picture->Attach(decoded)) {
        DeleteDibSection(converted);
        picture->Release();
        return nullptr;
    }
    return picture;
}

template <class Picture>
static Picture* PictureFromBits(const void* bits, int width, int height, int threads = 1) {
    Picture* picture = NewPicture<Picture>();
    if (picture == nullptr) return nullptr;
    // The new pixels are then overwritten by stride × height bytes, split over up to threads
    // threads.
    if (bits == nullptr || picture->Create(width, height) == 0) {
        picture->Release();
        return nullptr;
    }
    CopyOnThreads(picture->GetBits(), bits, picture->Stride() * static_cast<std::size_t>(height), threads);
    return picture;
}

Bitmap24* CreateBitmap24() { return NewPicture<Bitmap24>(); }
Bitmap24* CreateBitmap24FromFile(const char* fileName) { return PictureFromFile<Bitmap24>(fileName); }
Bitmap24* CreateBitmap24FromHandle(HBITMAP handle) { return PictureFromHandle<Bitmap24>(handle); }
Bitmap24* CreateBitmap24FromBits(const void* bits, int width, int height, int threads) {
    return PictureFromBits<Bitmap24>(bits, width, height, threads);
}

Bitmap32* CreateBitmap32() { return NewPicture<Bitmap32>(); }
Bitmap32* CreateBitmap32FromFile(const char* fileName) { return PictureFromFile<Bitmap32>(fileName); }
Bitmap32* CreateBitmap32FromHandle(HBITMAP handle) { return PictureFromHandle<Bitmap32>(handle); }
// The 32-bit copy always runs on one thread.
Bitmap32* CreateBitmap32FromBits(const void* bits, int width, int height) {
    return PictureFromBits<Bitmap32>(bits, width, height);
}
