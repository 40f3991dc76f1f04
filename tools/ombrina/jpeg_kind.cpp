/*
 * Walks a JPEG's marker segments from the start-of-image marker to the first frame header and
 * names the frame's kind when the picture reader does not decode it. Each other segment is skipped
 * by its length field. A malformed layout, a start of scan or end of image before any frame, or
 * 4096 segments without one all give the empty string.
 */
#include "jpeg_kind.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

int BigEndian16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }

// What the frame header (marker SOFn with precision, height, width, component count) says.
std::string KindOfFrame(int marker, int precision, int components) {
    // SOF3 (0xC3) gives process 3, lossless; SOF9 gives 9, arithmetic-coded; SOF0 to SOF2 fall
    // through to the precision and channel checks.
    const int process = marker - 0xC0;
    if (process == 3 || process == 7 || process == 11 || process == 15) return "a lossless JPEG";
    if (process >= 9) return "an arithmetic-coded JPEG";
    if (precision != 8) return "a " + std::to_string(precision) + "-bit JPEG";
    if (components == 4) return "a CMYK JPEG";
    if (components != 1 && components != 3) return "a JPEG of " + std::to_string(components) + " colour channels";
    return {};
}

}  // namespace

std::string UnsupportedJpegKind(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return {};
    std::uint8_t start[2];
    // Anything not starting with the SOI marker FF D8 is not treated as a JPEG.
    if (std::fread(start, 1, 2, file.get()) != 2 || start[0] != 0xFF || start[1] != 0xD8) return {};
    constexpr int kMaxSegments = 4096;  // a file of nothing but empty segments is not a photograph
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        int c = std::fgetc(file.get());
        if (c != 0xFF) return {};
        while (c == 0xFF) c = std::fgetc(file.get());
        if (c == EOF || c == 0xD9 || c == 0xDA) return {};
        const int marker = c;
        // TEM and the RST/SOI markers stand alone, with no length field after them.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length follows
        std::uint8_t length[2];
        // The length counts its own two bytes, so a value below 2 cannot be valid.
        if (std::fread(length, 1, 2, file.get()) != 2 || BigEndian16(length) < 2) return {};
        // C4 (DHT), C8 and CC (DAC) lie in the frame range but are not frame headers.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            std::uint8_t header[6];  // precision, height, width, components
            if (BigEndian16(length) < 2 + 6 || std::fread(header, 1, 6, file.get()) != 6) return {};
            return KindOfFrame(marker, header[0], header[5]);
        }
        // Skip the segment's payload, which is the length minus the two length bytes already read.
        if (std::fseek(file.get(), BigEndian16(length) - 2, SEEK_CUR) != 0) return {};
    }
    return {};
}
