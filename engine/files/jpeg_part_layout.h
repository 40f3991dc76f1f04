// The layout of a large picture encoded as one baseline JPEG on several cores: horizontal parts of
// whole MCU rows, each encoded on its own with the same tables, joined into one scan by restart
// markers. A decoder cannot tell the parts apart from a single encoder's restart intervals: an
// interval starts with zero DC predictions and ends on a byte boundary padded with one-bits, which
// is exactly how a part encoded alone starts and ends, so the joined data equals what libjpeg writes
// for the whole picture with a restart marker every part.
//
// The layout depends on the picture's size alone, never on the number of cores: the file is the same
// whoever writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct JpegPartLayout {
    int partCount = 1;             // 1: one plain scan without restart markers, as small pictures keep
    int partLines = 0;             // picture lines of every part but the last, a multiple of the MCU height
    unsigned restartInterval = 0;  // MCUs in a part: the DRI value
};

// The parts of a `width` × `height` picture whose MCUs are `mcuWidth` × `mcuHeight` pixels.
JpegPartLayout PlanJpegParts(int width, int height, int mcuWidth, int mcuHeight);

// Where the pieces of one encoded baseline JPEG lie: everything before the SOS marker, the SOS
// segment, the entropy-coded data and the EOI marker at the end.
struct JpegScanPlace {
    std::size_t scanHeader = 0;   // offset of the SOS marker
    std::size_t data = 0;         // first byte after the SOS segment
    std::size_t dataEnd = 0;      // offset of the closing EOI marker
    std::size_t frameHeight = 0;  // offset of the two height bytes in the SOF segment
};

// Finds the pieces of `bytes`, a JPEG as our encoder writes it: one frame, one scan, no restart
// markers, EOI last. False for anything else.
bool FindJpegScan(const std::uint8_t* bytes, std::size_t size, JpegScanPlace& place);

// The bytes that open the joined file: the first part's markers up to its scan with the frame's
// height set to `height`, the DRI segment and the first part's SOS segment.
std::vector<std::uint8_t> JoinedJpegHead(const std::uint8_t* firstPart, const JpegScanPlace& place, int height,
                                         unsigned restartInterval);

// The restart marker that follows part `index` (0-based) of the scan: RST0 … RST7 in turn.
inline std::uint8_t RestartMarkerAfterPart(int index) { return static_cast<std::uint8_t>(0xD0 + (index & 7)); }
