#include "files/jpeg_part_layout.h"

#include <algorithm>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <iterator>
#include <jpeglib.h>

namespace {

// Parts of at least half a megapixel keep the restart markers' cost (two bytes and a padded byte
// each) negligible, and up to 16 of them give any number of cores up to that an even share. A
// picture too small for two such parts encodes in a few milliseconds anyway: it keeps one plain
// scan, the layout every decoder has always seen from us.
constexpr std::int64_t kLeastPartPixels = std::int64_t{1} << 19;
constexpr std::int64_t kMostParts = 16;
// The DRI segment holds the interval in two bytes.
constexpr std::int64_t kLongestRestartInterval = 65535;

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kDri = 0xDD;
constexpr std::uint8_t kSofBaseline = 0xC0, kSofExtended = 0xC1;

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// A marker that stands alone, without a length: SOI, EOI, RSTn, TEM.
bool StandsAlone(std::uint8_t marker) { return marker == kSoi || marker == kEoi || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01; }

// Any frame type other than the two baseline Huffman ones: progressive, lossless, arithmetic, …
bool OtherFrame(std::uint8_t marker) {
    return marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

JpegPartLayout PlanJpegParts(int width, int height, int mcuWidth, int mcuHeight) {
    JpegPartLayout layout;
    layout.partLines = height;
    // A picture taller than a frame may be is left to the plain encoder, which refuses it; its parts
    // alone would each be encoded without a complaint.
    if (width <= 0 || height <= 0 || height > JPEG_MAX_DIMENSION || mcuWidth <= 0 || mcuHeight <= 0) return layout;
    const std::int64_t mcusPerRow = CeilDiv(width, mcuWidth);
    const std::int64_t mcuRows = CeilDiv(height, mcuHeight);
    std::int64_t rowsPerPart = std::max(CeilDiv(mcuRows, kMostParts), CeilDiv(kLeastPartPixels, std::int64_t{width} * mcuHeight));
    rowsPerPart = std::max<std::int64_t>(1, std::min(rowsPerPart, kLongestRestartInterval / mcusPerRow));
    const std::int64_t parts = CeilDiv(mcuRows, rowsPerPart);
    // A row of MCUs wider than the longest interval cannot be parted at all.
    if (parts < 2 || rowsPerPart * mcusPerRow > kLongestRestartInterval) return layout;
    layout.partCount = static_cast<int>(parts);
    layout.partLines = static_cast<int>(rowsPerPart * mcuHeight);
    layout.restartInterval = static_cast<unsigned>(rowsPerPart * mcusPerRow);
    return layout;
}

bool FindJpegScan(const std::uint8_t* bytes, std::size_t size, JpegScanPlace& place) {
    place = JpegScanPlace{};
    if (bytes == nullptr || size < 4 || bytes[0] != kMarker || bytes[1] != kSoi) return false;
    if (bytes[size - 2] != kMarker || bytes[size - 1] != kEoi) return false;
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (bytes[at] != kMarker) return false;
        const std::uint8_t marker = bytes[at + 1];
        if (StandsAlone(marker) || marker == kDri || OtherFrame(marker)) return false;
        const std::size_t length = std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (length < 2 || at + 2 + length > size - 2) return false;
        if (marker == kSofBaseline || marker == kSofExtended) {
            if (place.frameHeight != 0 || length < 8) return false;
            place.frameHeight = at + 5;
        }
        if (marker == kSos) {
            if (place.frameHeight == 0) return false;
            place.scanHeader = at;
            place.data = at + 2 + length;
            place.dataEnd = size - 2;
            // One scan and nothing after it: inside entropy-coded data a marker byte is always
            // followed by a stuffed zero.
            for (std::size_t i = place.data; i < place.dataEnd; ++i)
                if (bytes[i] == kMarker && (i + 1 >= place.dataEnd || bytes[i + 1] != 0)) return false;
            return true;
        }
        at += 2 + length;
    }
    return false;
}

std::vector<std::uint8_t> JoinedJpegHead(const std::uint8_t* firstPart, const JpegScanPlace& place, int height,
                                         unsigned restartInterval) {
    std::vector<std::uint8_t> head(firstPart, firstPart + place.scanHeader);
    head[place.frameHeight] = static_cast<std::uint8_t>(height >> 8);
    head[place.frameHeight + 1] = static_cast<std::uint8_t>(height);
    // Where libjpeg puts it too: right before the scan it governs.
    const std::uint8_t dri[] = {kMarker, kDri, 0, 4, static_cast<std::uint8_t>(restartInterval >> 8),
                                static_cast<std::uint8_t>(restartInterval)};
    head.insert(head.end(), std::begin(dri), std::end(dri));
    head.insert(head.end(), firstPart + place.scanHeader, firstPart + place.data);
    return head;
}
