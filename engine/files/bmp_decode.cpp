// Decoding of BMP data in memory. Every size and offset in the file is checked against the data
// before it is used: the file is untrusted.
#include "files/bmp_file.h"

#include "error_codes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kLargestHeaderSize = 124;  // BITMAPV5HEADER

std::uint32_t Read16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }
std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Bgra {
    std::uint8_t b, g, r, a;
};

// One colour channel held in a bit field: position and width, and how to widen it to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // Masks must be contiguous runs of bits; false otherwise.
    bool Set(std::uint32_t m) {
        mask = m;
        shift = 0;
        bits = 0;
        if (m == 0) return true;
        while (((m >> shift) & 1u) == 0) ++shift;
        const std::uint64_t run = static_cast<std::uint64_t>(m) >> shift;
        while (bits < 32 && ((run >> bits) & 1u) != 0) ++bits;
        return (run >> bits) == 0;
    }

    std::uint8_t Extract(std::uint32_t pixel) const {
        if (bits == 0) return 0;
        std::uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
        // Narrow fields are widened by repeating their bits, so that the largest value becomes 255.
        std::uint32_t out = v << (8 - bits);
        for (int filled = bits; filled < 8; filled *= 2) out |= out >> filled;
        return static_cast<std::uint8_t>(out);
    }
};

struct BmpLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;  // picture lines, positive
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = BI_RGB;
    Channel red, green, blue, alpha;
    Bgra palette[256] = {};
    std::uint32_t paletteSize = 0;  // entries usable for lookup
    std::size_t pixelOffset = 0;
};

// Parses both headers and the colour table. 0 or a Windows error code.
int ParseLayout(const std::uint8_t* data, std::size_t size, BmpLayout& layout) {
    if (size < kFileHeaderSize + 4 || Read16(data) != 0x4D42) return win_error::kInvalidData;
    const std::uint8_t* info = data + kFileHeaderSize;
    const std::size_t available = size - kFileHeaderSize;
    const std::uint32_t headerSize = Read32(info);
    const bool core = headerSize == kCoreHeaderSize;
    // The 40-byte header and its extensions with masks (52, 56), colour space (108) and profile (124).
    const bool known = core || headerSize == kInfoHeaderSize || headerSize == 52 || headerSize == 56 ||
                       headerSize == 108 || headerSize == kLargestHeaderSize;
    if (!known) return win_error::kInvalidData;
    if (headerSize > available) return win_error::kInvalidData;

    std::int64_t signedHeight;
    std::uint32_t colourCount = 0;
    if (core) {
        layout.width = static_cast<std::int32_t>(Read16(info + 4));
        signedHeight = static_cast<std::int16_t>(Read16(info + 6));
        layout.bitCount = static_cast<int>(Read16(info + 10));
    } else {
        layout.width = static_cast<std::int32_t>(Read32(info + 4));
        signedHeight = static_cast<std::int32_t>(Read32(info + 8));
        layout.bitCount = static_cast<int>(Read16(info + 14));
        layout.compression = Read32(info + 16);
        colourCount = Read32(info + 32);
    }
    if (layout.width <= 0 || signedHeight == 0 || signedHeight == std::numeric_limits<std::int32_t>::min())
        return win_error::kInvalidData;
    layout.topDown = signedHeight < 0;
    layout.height = static_cast<std::int32_t>(layout.topDown ? -signedHeight : signedHeight);

    const int bits = layout.bitCount;
    const std::uint32_t c = layout.compression;
    const bool bitsValid = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    const bool compressionValid = c == BI_RGB || (c == BI_RLE8 && bits == 8) || (c == BI_RLE4 && bits == 4) ||
                                  (c == BI_BITFIELDS && (bits == 16 || bits == 32));
    if (!bitsValid || !compressionValid) return win_error::kInvalidData;
    // Run-length pictures are always stored bottom-up.
    if (layout.topDown && (c == BI_RLE4 || c == BI_RLE8)) return win_error::kInvalidData;

    // The colour table and masks follow the information header directly.
    std::size_t offset = kFileHeaderSize + headerSize;
    if (c == BI_BITFIELDS) {
        const std::uint8_t* masks = info + kInfoHeaderSize;  // inside a V2+ header, else just after it
        if (headerSize == kInfoHeaderSize) offset += 12;
        if (offset > size) return win_error::kInvalidData;
        const std::uint32_t r = Read32(masks), g = Read32(masks + 4), b = Read32(masks + 8);
        const std::uint32_t a = headerSize >= 56 ? Read32(masks + 12) : 0;
        if ((r | g | b) == 0) return win_error::kInvalidData;
        if (bits == 16 && ((r | g | b | a) >> 16) != 0) return win_error::kInvalidData;
        if ((r & g) || (r & b) || (g & b) || (a & (r | g | b))) return win_error::kInvalidData;
        if (!layout.red.Set(r) || !layout.green.Set(g) || !layout.blue.Set(b) || !layout.alpha.Set(a))
            return win_error::kInvalidData;
    } else if (bits == 16) {
        layout.red.Set(0x7C00);
        layout.green.Set(0x03E0);
        layout.blue.Set(0x001F);
    } else if (bits == 32) {
        layout.red.Set(0x00FF0000);
        layout.green.Set(0x0000FF00);
        layout.blue.Set(0x000000FF);
    }

    std::uint64_t entries = colourCount;
    if (bits <= 8 && entries == 0) entries = std::uint64_t{1} << bits;
    const std::uint64_t entrySize = core ? 3 : 4;
    if (entries * entrySize > size - offset) return win_error::kInvalidData;
    if (bits <= 8) {
        layout.paletteSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(entries, std::uint64_t{1} << bits));
        for (std::uint32_t i = 0; i < layout.paletteSize; ++i) {
            const std::uint8_t* e = data + offset + i * entrySize;
            layout.palette[i] = Bgra{e[0], e[1], e[2], 0};
        }
    }
    const std::size_t tableEnd = offset + static_cast<std::size_t>(entries * entrySize);

    // Pixels normally follow the table directly; a larger offset in the file header marks a gap that
    // some writers leave, and is honoured when it points inside the file.
    const std::uint32_t declaredOffset = Read32(data + 10);
    layout.pixelOffset = (declaredOffset > tableEnd && declaredOffset < size) ? declaredOffset : tableEnd;
    return win_error::kSuccess;
}

std::size_t SourceStride(const BmpLayout& layout) { return DibStride(layout.width, layout.bitCount); }

// Converts one stored line into a line of the section (3 or 4 bytes per pixel).
void ConvertLine(const BmpLayout& layout, const std::uint8_t* in, std::uint8_t* out, int outStep) {
    const int width = layout.width;
    const Bgra black{0, 0, 0, 0};
    auto put = [&](int x, const Bgra& colour) {
        std::uint8_t* p = out + static_cast<std::size_t>(x) * outStep;
        p[0] = colour.b;
        p[1] = colour.g;
        p[2] = colour.r;
    };
    auto lookup = [&](std::uint32_t index) -> const Bgra& {
        return index < layout.paletteSize ? layout.palette[index] : black;
    };
    switch (layout.bitCount) {
    case 1:
        for (int x = 0; x < width; ++x) put(x, lookup((in[x >> 3] >> (7 - (x & 7))) & 1u));
        break;
    case 4:
        for (int x = 0; x < width; ++x) put(x, lookup((in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u));
        break;
    case 8:
        for (int x = 0; x < width; ++x) put(x, lookup(in[x]));
        break;
    case 24:
        if (outStep == 3) {
            std::memcpy(out, in, static_cast<std::size_t>(width) * 3);
        } else {
            for (int x = 0; x < width; ++x) put(x, Bgra{in[3 * x], in[3 * x + 1], in[3 * x + 2], 0});
        }
        break;
    case 16:
    case 32: {
        const int inStep = layout.bitCount / 8;
        const bool plainLayout = inStep == 4 && layout.red.mask == 0x00FF0000 && layout.green.mask == 0x0000FF00 &&
                                 layout.blue.mask == 0x000000FF && layout.alpha.mask == 0;
        if (plainLayout && outStep == 4) {
            // Keeps the fourth byte, so that a 32-bit picture survives a round trip unchanged.
            std::memcpy(out, in, static_cast<std::size_t>(width) * 4);
            break;
        }
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = in + static_cast<std::size_t>(x) * inStep;
            const std::uint32_t v = inStep == 2 ? Read16(p) : Read32(p);
            std::uint8_t* o = out + static_cast<std::size_t>(x) * outStep;
            o[0] = layout.blue.Extract(v);
            o[1] = layout.green.Extract(v);
            o[2] = layout.red.Extract(v);
            if (outStep == 4) o[3] = layout.alpha.Extract(v);
        }
        break;
    }
    default:
        break;
    }
}

int DecodeUncompressed(const BmpLayout& layout, const std::uint8_t* pixels, std::size_t available, HBITMAP section) {
    const std::size_t stride = SourceStride(layout);
    if (static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(layout.height) > available)
        return win_error::kInvalidData;
    const int outStep = section->header.bV4BitCount / 8;
    for (std::int32_t line = 0; line < layout.height; ++line) {
        const std::int32_t row = layout.topDown ? layout.height - 1 - line : line;
        ConvertLine(layout, pixels + static_cast<std::size_t>(line) * stride, DibRow(section, row), outStep);
    }
    return win_error::kSuccess;
}

// Run-length data: pairs (count, value) and escapes (0,0 end of line; 0,1 end of picture; 0,2 move;
// 0,n n literal pixels padded to a 16-bit boundary). Runs that leave the picture are clipped; pixels
// the data never reaches stay black. With no section the data is only checked, so that a malformed
// stream is refused before a picture of the size its header claims is allocated.
int DecodeRunLength(const BmpLayout& layout, const std::uint8_t* data, std::size_t available, HBITMAP section) {
    const bool fourBit = layout.compression == BI_RLE4;
    const int outStep = section != nullptr ? section->header.bV4BitCount / 8 : 0;
    const std::int64_t width = layout.width;
    const std::int64_t height = layout.height;
    std::int64_t x = 0, y = 0;
    const Bgra black{0, 0, 0, 0};
    auto put = [&](std::uint32_t index) {
        if (section != nullptr && x < width && y < height) {
            const Bgra& colour = index < layout.paletteSize ? layout.palette[index] : black;
            std::uint8_t* p = DibRow(section, y) + static_cast<std::size_t>(x) * outStep;
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
        }
        if (x < width) ++x;  // stays bounded however long the runs beyond the edge are
    };
    std::size_t p = 0;
    while (p + 2 <= available && y < height) {
        const std::uint32_t count = data[p], value = data[p + 1];
        p += 2;
        if (count > 0) {
            for (std::uint32_t i = 0; i < count; ++i)
                put(fourBit ? ((i & 1u) ? value & 15u : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return win_error::kSuccess;
        } else if (value == 2) {
            if (p + 2 > available) return win_error::kInvalidData;
            x = std::min(width, x + data[p]);
            y = std::min(height, y + data[p + 1]);
            p += 2;
        } else {
            const std::size_t bytes = fourBit ? (value + 1) / 2 : value;
            const std::size_t padded = (bytes + 1) & ~std::size_t{1};
            if (padded > available - p) return win_error::kInvalidData;
            for (std::uint32_t i = 0; i < value; ++i)
                put(fourBit ? ((i & 1u) ? data[p + i / 2] & 15u : data[p + i / 2] >> 4) : data[p + i]);
            p += padded;
        }
    }
    // Data that stops without its end marker is accepted only once every line has been reached.
    return y >= height ? win_error::kSuccess : win_error::kInvalidData;
}

}  // namespace

int DecodeBmp(const std::uint8_t* data, std::size_t size, int bitCount, HBITMAP& result) {
    result = nullptr;
    if (data == nullptr || (bitCount != 24 && bitCount != 32)) return win_error::kInvalidParameter;
    BmpLayout layout;
    if (int err = ParseLayout(data, size, layout)) return err;
    if (!DibSizeAllowed(layout.width, layout.height, bitCount) ||
        !DibSizeAllowed(layout.width, layout.height, std::max(layout.bitCount, 8)))
        return win_error::kNotEnoughMemory;
    const std::uint8_t* pixels = data + layout.pixelOffset;
    const std::size_t available = size - layout.pixelOffset;
    const bool runLength = layout.compression == BI_RLE4 || layout.compression == BI_RLE8;
    // Stored lines that are not all there, or run-length data that breaks off, are refused before the
    // picture is allocated.
    if (runLength) {
        if (int err = DecodeRunLength(layout, pixels, available, nullptr)) return err;
    } else if (static_cast<std::uint64_t>(SourceStride(layout)) * static_cast<std::uint64_t>(layout.height) > available) {
        return win_error::kInvalidData;
    }
    HBITMAP section = CreateDibSection(MakeDibHeader(layout.width, layout.height, bitCount));
    if (section == nullptr) return win_error::kNotEnoughMemory;
    const int err = runLength ? DecodeRunLength(layout, pixels, available, section)
                              : DecodeUncompressed(layout, pixels, available, section);
    if (err != 0) {
        DeleteDibSection(section);
        return err;
    }
    result = section;
    return win_error::kSuccess;
}
