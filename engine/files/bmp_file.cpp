#include "files/bmp_file.h"

#include "error_codes.h"
#include "file.h"
#include "replacing_file.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Room for the headers, the largest colour table and a gap before the pixels, beyond the pixel cap.
constexpr std::uint64_t kMaxBmpFileSize = kMaxPixelBytes + (std::uint64_t{1} << 20);

}  // namespace

int ReadBmpFile(const char* fileName, int bitCount, DecodedPicture& picture) {
    if (fileName == nullptr || *fileName == '\0') return win_error::kFileNotFound;
    File file;
    if (int err = file.OpenRead(fileName)) return err;
    std::uint8_t fileHeader[sizeof(BITMAPFILEHEADER)];
    std::size_t got = 0;
    if (int err = file.ReadFully(fileHeader, sizeof fileHeader, got)) return err;
    if (got < sizeof fileHeader || fileHeader[0] != 'B' || fileHeader[1] != 'M') return win_error::kInvalidData;

    std::uint64_t fileSize = 0;
    if (int err = file.Size(fileSize)) return err;
    if (fileSize > kMaxBmpFileSize) return win_error::kNotEnoughMemory;
    const std::size_t size = static_cast<std::size_t>(fileSize);
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[size < sizeof fileHeader ? sizeof fileHeader : size]);
    if (!data) return win_error::kNotEnoughMemory;
    std::memcpy(data.get(), fileHeader, sizeof fileHeader);
    // A file that shrinks while it is read ends the reading; the decoder then sees the shorter data.
    std::size_t rest = 0;
    if (size > sizeof fileHeader) {
        if (int err = file.ReadFully(data.get() + sizeof fileHeader, size - sizeof fileHeader, rest)) return err;
    }
    file.Close();

    HBITMAP section = nullptr;
    if (int err = DecodeBmp(data.get(), sizeof fileHeader + rest, bitCount, section)) return err;
    picture.handle = section;
    picture.bits = section->bits;
    picture.header = section->header;
    return win_error::kSuccess;
}

int WriteBmpFile(const char* fileName, const BITMAPV4HEADER& header, const void* bits) {
    if (fileName == nullptr || *fileName == '\0') return win_error::kFileNotFound;
    const int bitCount = header.bV4BitCount;
    const std::int64_t lines = header.bV4Height < 0 ? -std::int64_t{header.bV4Height} : header.bV4Height;
    if (bits == nullptr || (bitCount != 24 && bitCount != 32) || !DibSizeAllowed(header.bV4Width, lines, bitCount))
        return win_error::kInvalidParameter;
    // Whole bytes per pixel, rows padded to 4 bytes; for 24 and 32 bits the same as the DIB stride.
    const std::size_t stride = (static_cast<std::size_t>(bitCount / 8) * static_cast<std::size_t>(header.bV4Width) + 3) & ~std::size_t{3};
    const std::size_t pixelBytes = stride * static_cast<std::size_t>(lines);

    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;  // "BM"
    fileHeader.bfSize = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + pixelBytes);
    fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(BITMAPINFOHEADER);
    info.biWidth = header.bV4Width;
    info.biHeight = header.bV4Height;
    info.biPlanes = header.bV4Planes;
    info.biBitCount = header.bV4BitCount;
    // Also for 32 bits: the plain layout (blue, green, red, fourth byte) is what BI_RGB means there,
    // and more readers understand it than bit fields.
    info.biCompression = BI_RGB;
    info.biSizeImage = 0;
    info.biXPelsPerMeter = header.bV4XPelsPerMeter;
    info.biYPelsPerMeter = header.bV4YPelsPerMeter;
    // No colour table is written, so none may be announced: a reader would look for the pixels after it.
    info.biClrUsed = 0;
    info.biClrImportant = header.bV4ClrImportant;

    ReplacingFile file;
    int err = file.Create(fileName);
    if (err == 0) err = file.Write(&fileHeader, sizeof fileHeader);
    if (err == 0) err = file.Write(&info, sizeof info);
    if (err == 0) err = file.Write(bits, pixelBytes);
    if (err == 0) err = file.Commit();
    return err;
}
