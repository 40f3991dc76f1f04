/*
 * Reads a picture's width and height from the first bytes of its file, without decoding it.
 * ReadPictureSize tells the kind from its opening bytes and hands off to the JPEG, BMP or PNG
 * reader. The JPEG reader walks segment headers with seeks; the BMP and PNG readers use only the
 * 26 bytes already read. Every size passes through Accept, so callers only ever get positive
 * values that fit in an int.
 */
#include "picture_header.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// True only when all count bytes arrived; a short read at the end of the file counts as failure.
bool ReadBytes(FILE* file, std::uint8_t* into, std::size_t count) { return std::fread(into, 1, count, file) == count; }

// Gives 0 to 65535 from two bytes, most significant first.
int BigEndian16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Signed, because a BMP height may be negative.
std::int32_t LittleEndian32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                     (std::uint32_t{p[3]} << 24));
}

int LittleEndian16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// Rejects zero, negative and over-large sides. For example, a 0×480 JPEG frame header is refused
// and size is left unchanged.
bool Accept(std::int64_t width, std::int64_t height, PictureSize& size) {
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return false;
    size = {static_cast<int>(width), static_cast<int>(height)};
    return true;
}

// Walks the markers up to the first frame header. Every segment but the frame header is skipped by
// its length, so large metadata segments cost a seek each.
bool JpegSize(FILE* file, PictureSize& size) {
    // Real files have a few dozen segments before the frame; a file of empty segments is not one.
    constexpr int kMaxSegments = 4096;
    // Bounds the walk so that a file of endless empty segments ends in failure rather than a long
    // loop.
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        int c = std::fgetc(file);
        // Every segment must begin with 0xFF at the current position, otherwise the stream is not
        // one this reader can follow.
        if (c != 0xFF) return false;
        while (c == 0xFF) c = std::fgetc(file);  // fill bytes
        if (c == EOF) return false;
        const int marker = c;
        // In JPEG these are TEM, RST0–RST7 and SOI, none of which carry a length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length follows
        if (marker == 0xD9 || marker == 0xDA) return false;                 // no frame before the data
        std::uint8_t length[2];
        if (!ReadBytes(file, length, 2) || BigEndian16(length) < 2) return false;
        // The SOF markers C0–CF, less C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // conditioning), which are not frame headers.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The frame header's fields after the length are precision (1 byte), height (2) and
            // width (2), so height is at +1 and width at +3.
            std::uint8_t header[5];  // precision, height, width
            if (BigEndian16(length) < 2 + 5 || !ReadBytes(file, header, 5)) return false;
            return Accept(BigEndian16(header + 3), BigEndian16(header + 1), size);
        }
        // The length counts its own two bytes. For example, a length of 16 skips the 14 bytes
        // after it.
        if (std::fseek(file, BigEndian16(length) - 2, SEEK_CUR) != 0) return false;
    }
    return false;
}

// 14 bytes of file header come first, then the info header, whose size at offset 14 tells its
// kind. A 12-byte core header holds 16-bit sides; 40 bytes or more hold 32-bit ones.
bool BmpSize(const std::uint8_t* header, std::size_t got, PictureSize& size) {
    if (got < 18 + 8) return false;
    const std::int32_t infoSize = LittleEndian32(header + 14);
    if (infoSize == 12) return Accept(LittleEndian16(header + 18), LittleEndian16(header + 20), size);
    if (infoSize < 40) return false;
    // A negative height marks top-down rows.
    return Accept(LittleEndian32(header + 18), std::llabs(static_cast<long long>(LittleEndian32(header + 22))), size);
}

// After the 8-byte signature come the first chunk's 4-byte length, the type "IHDR" at 12, then
// width at 16 and height at 20, big-endian.
bool PngSize(const std::uint8_t* header, std::size_t got, PictureSize& size) {
    if (got < 24 || std::memcmp(header + 12, "IHDR", 4) != 0) return false;
    return Accept(BigEndian32(header + 16), BigEndian32(header + 20), size);
}

}  // namespace

bool ReadPictureSize(const std::string& path, PictureSize& size) {
    File file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    // 26 bytes covers the BMP fields up to the 32-bit height. Zero-filling leaves no uninitialised
    // bytes when the file is shorter.
    std::uint8_t header[26] = {};
    const std::size_t got = std::fread(header, 1, sizeof header, file.get());
    if (got >= 2 && header[0] == 0xFF && header[1] == 0xD8) {
        // The read above moved past the opening marker, so the walk restarts right after it, at
        // the first segment.
        if (std::fseek(file.get(), 2, SEEK_SET) != 0) return false;
        return JpegSize(file.get(), size);
    }
    if (got >= 2 && header[0] == 'B' && header[1] == 'M') return BmpSize(header, got, size);
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got >= 8 && std::memcmp(header, kPngSignature, 8) == 0) return PngSize(header, got, size);
    return false;
}
