/*
 * Decodes PNG data pulled through a caller's read function into a new DIB section, and encodes a
 * 24- or 32-bit section as a PNG file written through ReplacingFile. Each direction keeps its
 * state in a job struct that libpng carries as its io pointer, so the callbacks reach it through
 * png_get_io_ptr. The public functions create the libpng structs, run a steps function that holds
 * the setjmp, and then destroy the structs and free the row table whatever the outcome. Failures
 * inside libpng or a callback go through png_error to StopOnError, which jumps back so the steps
 * function returns false.
 */
#include "png_codec.h"

#include "error_codes.h"
#include "replacing_file.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

// libpng reports fatal errors by a longjmp to the setjmp in the functions below. The steps between
// the setjmp and the end of libpng's work hold plain data only, so the jump leaves nothing undone.

namespace {

// libpng requires that its error handler never returns, so this jumps back to the setjmp in
// ReadSteps or WriteSteps.
void StopOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// ---- reading ---------------------------------------------------------------------------------

struct PngReadJob {
    PngReadFunction read;
    void* context;
    int bitCount;
    // Created by ReadSteps; DecodePng hands it to the caller only when the result is success.
    HBITMAP section;
    png_bytep* rows;
    // Set when ReadSteps refuses the picture without libpng failing; a libpng stop leaves it
    // untouched.
    int result;
};

// The supplier may return fewer bytes than asked, so this loops until length is reached; 0 or -1
// raises png_error, which leaves through StopOnError.
void ReadCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* job = static_cast<PngReadJob*>(png_get_io_ptr(png));
    std::size_t got = 0;
    while (got < length) {
        const long long n = job->read(job->context, data + got, length - got);
        if (n <= 0) png_error(png, "data cut short");
        got += static_cast<std::size_t>(n);
    }
}

// Runs the whole decoding; returns false when libpng stopped it.
bool ReadSteps(png_structp png, png_infop info, PngReadJob& job) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_read_fn(png, &job, ReadCallback);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The size is checked before anything is allocated; returning true with a result lets
    // DecodePng report memory rather than bad data.
    if (!DibSizeAllowed(width, height, job.bitCount)) {
        job.result = win_error::kNotEnoughMemory;
        return true;
    }
    // Everything becomes 8-bit blue-green-red, with or without a fourth byte.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const png_byte colourType = png_get_color_type(png, info);
    // A tRNS chunk counts as alpha because png_set_expand turns it into an alpha channel.
    const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (job.bitCount == 24 && hasAlpha) png_set_strip_alpha(png);
    // With png_set_bgr, each pixel comes out as blue, green, red and then 255.
    if (job.bitCount == 32 && !hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    (void)png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The transforms must give exactly the section's bytes per line, for example 400 for width 100
    // at 32 bits; any other layout is refused.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * static_cast<png_size_t>(job.bitCount / 8)) {
        job.result = win_error::kInvalidData;
        return true;
    }
    job.section = CreateDibSection(MakeDibHeader(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), job.bitCount));
    job.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (job.section == nullptr || job.rows == nullptr) {
        job.result = win_error::kNotEnoughMemory;
        return true;
    }
    // PNG lines run from the top; the section is bottom-up.
    for (png_uint_32 line = 0; line < height; ++line) job.rows[line] = DibRow(job.section, height - 1 - line);
    png_read_image(png, job.rows);
    png_read_end(png, nullptr);
    return true;
}

// ---- writing ---------------------------------------------------------------------------------

struct PngWriteJob {
    ReplacingFile* file;
    int writeError;
    HBITMAP bitmap;
    png_bytep* rows;
};

void WriteCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* job = static_cast<PngWriteJob*>(png_get_io_ptr(png));
    // The file's own error is kept so that WritePngFile can return it instead of a generic code.
    const int err = job->file->Write(data, length);
    if (err != 0) {
        job->writeError = err;
        png_error(png, "write failed");
    }
}

void FlushCallback(png_structp) {}

bool WriteSteps(png_structp png, png_infop info, PngWriteJob& job) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    const BITMAPV4HEADER& header = job.bitmap->header;
    const png_uint_32 width = static_cast<png_uint_32>(header.bV4Width);
    const bool topDown = header.bV4Height < 0;
    // Negating through 64 bits avoids overflow in the 32-bit negation.
    const png_uint_32 height = static_cast<png_uint_32>(topDown ? -static_cast<std::int64_t>(header.bV4Height) : header.bV4Height);
    const bool fourBytes = header.bV4BitCount == 32;
    png_set_write_fn(png, &job, WriteCallback, FlushCallback);
    png_set_IHDR(png, info, width, height, 8, fourBytes ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Section bytes run blue first; this makes libpng swap them into PNG's red-first order as it
    // writes.
    png_set_bgr(png);
    for (png_uint_32 line = 0; line < height; ++line)
        job.rows[line] = DibRow(job.bitmap, topDown ? line : height - 1 - line);
    png_write_image(png, job.rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

int DecodePng(PngReadFunction read, void* context, int bitCount, HBITMAP& result) {
    result = nullptr;
    if (read == nullptr || (bitCount != 24 && bitCount != 32)) return win_error::kInvalidParameter;
    // The signature is checked before any libpng struct exists, and png_set_sig_bytes later tells
    // libpng these 8 bytes are already consumed.
    png_byte signature[8];
    std::size_t got = 0;
    while (got < sizeof signature) {
        const long long n = read(context, signature + got, sizeof signature - got);
        if (n <= 0) return win_error::kInvalidData;
        got += static_cast<std::size_t>(n);
    }
    if (png_sig_cmp(signature, 0, sizeof signature) != 0) return win_error::kInvalidData;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, StopOnError, IgnoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return win_error::kNotEnoughMemory;
    }
    png_set_sig_bytes(png, sizeof signature);
    PngReadJob job{read, context, bitCount, nullptr, nullptr, win_error::kSuccess};
    const bool finished = ReadSteps(png, info, job);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(job.rows);
    // False from ReadSteps means libpng stopped, which is reported as invalid data.
    int err = finished ? job.result : win_error::kInvalidData;
    if (err != 0) {
        DeleteDibSection(job.section);
        return err;
    }
    result = job.section;
    return win_error::kSuccess;
}

int WritePngFile(const char* fileName, HBITMAP bitmap) {
    if (fileName == nullptr || *fileName == '\0' || bitmap == nullptr) return win_error::kInvalidParameter;
    const BITMAPV4HEADER& header = bitmap->header;
    if ((header.bV4BitCount != 24 && header.bV4BitCount != 32) || header.bV4Width <= 0 || header.bV4Height == 0)
        return win_error::kInvalidParameter;
    const std::int64_t height = header.bV4Height < 0 ? -std::int64_t{header.bV4Height} : header.bV4Height;
    auto** rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<std::size_t>(height)));
    if (rows == nullptr) return win_error::kNotEnoughMemory;
    ReplacingFile file;
    int err = file.Create(fileName);
    if (err == 0) {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, StopOnError, IgnoreWarning);
        png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
        if (info == nullptr) {
            err = win_error::kNotEnoughMemory;
        } else {
            PngWriteJob job{&file, 0, bitmap, rows};
            // A libpng stop without a failed write gives kInvalidFunction.
            if (!WriteSteps(png, info, job)) err = job.writeError != 0 ? job.writeError : win_error::kInvalidFunction;
        }
        png_destroy_write_struct(&png, &info);
    }
    std::free(rows);
    // Only a fully written file is committed; on any earlier error the file is not committed.
    if (err == 0) err = file.Commit();
    return err;
}
