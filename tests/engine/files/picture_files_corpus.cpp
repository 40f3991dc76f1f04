/*
 * Builds the inputs of the picture-file tests: BMP files assembled byte by byte from a BmpRecipe,
 * JPEGs compressed directly with libjpeg under chosen parameters or through the picture class's
 * own encoder, byte-level edits of JPEG marker segments, and two corpora of malformed BMP and JPEG
 * files, each entry paired with the load result it expects. PackLines lays out pixel lines and
 * BuildBmp wraps them in headers and a colour table. Compress serves the CMYK, arithmetic, grey
 * and many-scan makers. FindMarker walks the header segments for WithClaimedSize and the JPEG
 * corpus edits. Entries marked kAnyResult only have to be loaded without a fixed outcome.
 */
#include "files/picture_files_corpus.h"

#include "picture/bitmap.h"
#include "files/picture_files_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace picture_files_test {

namespace {

// Appends the low 16 bits of v, low byte first, as BMP headers store them.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes the low half and then the high half, giving four little-endian bytes.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Overwrites four bytes already in the buffer without growing it, so a built file can have a
// single header field changed afterwards.
void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Compresses lines given top-first with libjpeg directly; `setup` adjusts parameters after defaults.
template <class Setup>
std::vector<std::uint8_t> Compress(int width, int height, int components, J_COLOR_SPACE space,
                                   const std::vector<std::uint8_t>& lines, Setup setup) {
    // jpeg_std_error installs libjpeg's default error handler on this codec.
    jpeg_compress_struct codec{};
    jpeg_error_mgr errors{};
    codec.err = jpeg_std_error(&errors);
    jpeg_create_compress(&codec);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest lets libjpeg allocate and grow the output buffer; it is released with free
    // once copied out.
    jpeg_mem_dest(&codec, &buffer, &size);
    codec.image_width = static_cast<JDIMENSION>(width);
    codec.image_height = static_cast<JDIMENSION>(height);
    codec.input_components = components;
    codec.in_color_space = space;
    jpeg_set_defaults(&codec);
    // The caller's adjustments run after jpeg_set_defaults, which would otherwise overwrite them,
    // and before jpeg_start_compress fixes the parameters.
    setup(codec);
    jpeg_start_compress(&codec, TRUE);
    while (codec.next_scanline < codec.image_height) {
        // Line next_scanline starts at next_scanline × width × components in the top-first buffer;
        // jpeg_write_scanlines takes non-const rows, hence the cast.
        JSAMPROW row = const_cast<JSAMPROW>(&lines[static_cast<std::size_t>(codec.next_scanline) * width * components]);
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    // The bytes are copied into a vector so the caller owns plain memory and the libjpeg buffer
    // can be freed at once.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Fills every sample with a horizontal ramp shifted by 40 per component and by 3 per line, wrapped
// to a byte. For width 16, x = 15 gives 255 on component 0, and component 1 gives (255 + 40) &
// 0xFF = 39. The std::max keeps a width of 1 from dividing by zero.
std::vector<std::uint8_t> Ramp(int width, int height, int components) {
    std::vector<std::uint8_t> lines(static_cast<std::size_t>(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                lines[(static_cast<std::size_t>(y) * width + x) * components + c] =
                    static_cast<std::uint8_t>((x * 255 / std::max(1, width - 1) + 40 * c + 3 * y) & 0xFF);
    return lines;
}

// A length beyond the data returns the whole vector unchanged instead of reading past it.
std::vector<std::uint8_t> Cut(const std::vector<std::uint8_t>& bytes, std::size_t length) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(std::min(length, bytes.size())));
}

}  // namespace

std::vector<std::uint8_t> BuildBmp(const BmpRecipe& recipe) {
    std::vector<std::uint8_t> info;
    // A 12-byte core header holds width, height, planes and bit count as 16-bit fields and nothing
    // more; every other size uses the 40-byte layout with 32-bit fields.
    const bool core = recipe.headerSize == 12;
    Put32(info, recipe.headerSize);
    if (core) {
        Put16(info, static_cast<std::uint32_t>(recipe.width));
        Put16(info, static_cast<std::uint32_t>(recipe.height));
        Put16(info, 1);
        Put16(info, static_cast<std::uint32_t>(recipe.bitCount));
    } else {
        Put32(info, static_cast<std::uint32_t>(recipe.width));
        Put32(info, static_cast<std::uint32_t>(recipe.height));
        Put16(info, 1);
        Put16(info, static_cast<std::uint32_t>(recipe.bitCount));
        Put32(info, recipe.compression);
        // The image size field is the byte count of whatever pixel data the recipe holds,
        // compressed or not.
        Put32(info, static_cast<std::uint32_t>(recipe.pixels.size()));
        Put32(info, 2835);
        Put32(info, 2835);
        Put32(info, recipe.colourCount);
        Put32(info, 0);
        // Masks live in the header from 52 bytes on, otherwise after it.
        for (std::size_t i = 0; i < recipe.masks.size() && recipe.headerSize > 40; ++i) Put32(info, recipe.masks[i]);
        while (info.size() < recipe.headerSize) info.push_back(0);
        info.resize(recipe.headerSize);
        // With exactly 40 bytes the masks follow the header, before any colour table.
        if (recipe.headerSize == 40)
            for (std::uint32_t m : recipe.masks) Put32(info, m);
    }
    // Table entries are written blue, green, red; info headers add a fourth zero byte per entry
    // while core headers use three.
    for (std::uint32_t entry : recipe.palette) {
        info.push_back(static_cast<std::uint8_t>(entry));
        info.push_back(static_cast<std::uint8_t>(entry >> 8));
        info.push_back(static_cast<std::uint8_t>(entry >> 16));
        if (!core) info.push_back(0);
    }
    std::vector<std::uint8_t> out;
    // natural is the offset where the pixels start when they follow the header and table directly:
    // 14 bytes of file header plus everything built so far.
    const std::uint32_t natural = static_cast<std::uint32_t>(14 + info.size());
    const std::uint32_t offset = recipe.pixelOffset >= 0 ? static_cast<std::uint32_t>(recipe.pixelOffset) : natural;
    out.push_back('B');
    out.push_back('M');
    // The file size counts from the larger of the two offsets, so a gap is included while a
    // claimed offset below natural does not shrink the size.
    Put32(out, static_cast<std::uint32_t>(std::max(natural, offset) + recipe.pixels.size()));
    Put32(out, 0);
    Put32(out, offset);
    out.insert(out.end(), info.begin(), info.end());
    // Only an explicit offset beyond natural adds a gap, filled with 0xAA; for the 8-bit recipe
    // with 16 colours, natural is 118 and an offset of 128 adds ten bytes. With a smaller offset
    // the pixels still follow the header, and only the field disagrees.
    if (offset > natural && recipe.pixelOffset >= 0) out.resize(offset, 0xAA);  // a gap before the pixels
    out.insert(out.end(), recipe.pixels.begin(), recipe.pixels.end());
    return out;
}

std::vector<std::uint8_t> PackLines(const std::vector<std::uint32_t>& values, int width, int height, int bitCount) {
    // Each line is rounded up to a whole number of 32-bit words: 7 pixels at 4 bits are 28 bits
    // and take 4 bytes, and at 24 bits they are 168 bits and take 24.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    std::vector<std::uint8_t> out(stride * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = values[static_cast<std::size_t>(y) * width + x];
            // Lines are packed in the order given, with no flipping, so the values must already be
            // in the file's line order.
            std::uint8_t* line = &out[stride * y];
            switch (bitCount) {
            // At 1 bit the leftmost pixel takes the high bit of its byte, and at 4 bits the first
            // pixel of a pair takes the high nibble.
            case 1: line[x / 8] |= static_cast<std::uint8_t>((v & 1u) << (7 - x % 8)); break;
            case 4: line[x / 2] |= static_cast<std::uint8_t>((v & 15u) << (x % 2 ? 0 : 4)); break;
            default:
                // Wider depths store each value's low bitCount / 8 bytes, low byte first.
                for (int b = 0; b < bitCount / 8; ++b) line[x * (bitCount / 8) + b] = static_cast<std::uint8_t>(v >> (8 * b));
            }
        }
    return out;
}

std::vector<std::uint8_t> MakeJpeg(int width, int height, int quality, const char* comment) {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    // An empty vector tells the caller the picture could not be created.
    if (!picture->Create(width, height)) return {};
    PaintPhotoLike(*picture, 7);
    picture->SetQuality(quality);
    picture->SetComment(comment);
    std::uint32_t length = 0;
    // Encodes through the picture class's own JPEG writer, so the corpus starts from exactly what
    // the program writes.
    std::uint8_t* data = picture->EncodeJpegToMemory(length);
    // With a null result the length is treated as zero, so the vector is empty and no arithmetic
    // is done on a null pointer.
    std::vector<std::uint8_t> out(data, data + (data ? length : 0));
    std::free(data);
    return out;
}

std::vector<std::uint8_t> MakeManyScanJpeg(int width, int height, int scans) {
    // A legal script: the DC of all components, then every AC coefficient of every component alone,
    // sent in successive approximation from bit 9 down to bit 0.
    std::vector<jpeg_scan_info> script;
    // The fields are components in the scan, their indices, first and last coefficient, and the
    // high and low approximation bits; this first scan carries DC only, at full precision, for all
    // three components.
    script.push_back(jpeg_scan_info{3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int c = 0; c < 3 && static_cast<int>(script.size()) < scans; ++c)
        for (int k = 1; k < 64 && static_cast<int>(script.size()) < scans; ++k) {
            // Each AC coefficient first goes out alone with its bits down to bit 9 dropped, then
            // nine refinement scans add one bit each, from al + 1 to al.
            script.push_back(jpeg_scan_info{1, {c, 0, 0, 0}, k, k, 0, 9});
            // Every loop stops at the requested count, so a legal script holds at most 1 + 3 × 63
            // × 10 = 1891 scans; a request of 40 ends partway through component 0's fourth
            // coefficient.
            for (int al = 8; al >= 0 && static_cast<int>(script.size()) < scans; --al)
                script.push_back(jpeg_scan_info{1, {c, 0, 0, 0}, k, k, al + 1, al});
        }
    std::vector<std::uint8_t> jpeg = Compress(width, height, 3, JCS_RGB, Ramp(width, height, 3), [&](jpeg_compress_struct& codec) {
        // A script with spectral selection makes libjpeg write a progressive file.
        codec.scan_info = script.data();
        codec.num_scans = static_cast<int>(script.size());
    });
    // Beyond what a legal script allows, the last scan is repeated; decoders warn and go on.
    const int missing = scans - static_cast<int>(script.size());
    // For 5000 scans, 5000 − 1891 = 3109 copies are added.
    if (missing > 0) {
        std::size_t lastScan = jpeg.size();
        // Searches back from before the end marker for the last scan header; the loop stops at
        // index 1, so the start marker is never taken.
        for (std::size_t i = jpeg.size() - 2; i > 0; --i)
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
                lastScan = i;
                break;
            }
        // The copy runs from the last scan's header up to, but not including, the end marker, and
        // the end marker is written again after all copies.
        const std::vector<std::uint8_t> scan(jpeg.begin() + static_cast<long>(lastScan), jpeg.end() - 2);
        std::vector<std::uint8_t> out(jpeg.begin(), jpeg.end() - 2);
        for (int i = 0; i < missing; ++i) out.insert(out.end(), scan.begin(), scan.end());
        out.push_back(0xFF);
        out.push_back(0xD9);
        return out;
    }
    return jpeg;
}

std::vector<std::uint8_t> MakeCmykJpeg(int width, int height) {
    // CMYK input keeps four components; libjpeg's defaults are used unchanged.
    return Compress(width, height, 4, JCS_CMYK, Ramp(width, height, 4), [](jpeg_compress_struct&) {});
}

std::vector<std::uint8_t> MakeArithmeticJpeg(int width, int height) {
    return Compress(width, height, 3, JCS_RGB, Ramp(width, height, 3), [](jpeg_compress_struct& codec) {
        // Arithmetic coding instead of Huffman tables.
        codec.arith_code = TRUE;
    });
}

std::vector<std::uint8_t> MakeGreyJpeg(int width, int height) {
    return Compress(width, height, 1, JCS_GRAYSCALE, Ramp(width, height, 1), [](jpeg_compress_struct& codec) {
        // Quality 90 with forced baseline, so the quantisation tables stay 8-bit.
        jpeg_set_quality(&codec, 90, TRUE);
    });
}

std::vector<std::uint8_t> InsertComment(const std::vector<std::uint8_t>& jpeg, const std::string& text) {
    // The comment segment goes right after the start marker, ahead of every other segment.
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    // The length field counts its own two bytes plus the text, so 65533 bytes of text give 65535,
    // the largest a 16-bit field holds.
    const std::size_t length = text.size() + 2;
    out.push_back(0xFF);
    out.push_back(0xFE);
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

long FindMarker(const std::vector<std::uint8_t>& jpeg, std::uint8_t code) {
    // Walks the marker segments of the header part; the scan data is not entered.
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        // The result is the offset of the 0xFF byte that starts the segment; -1 means the code was
        // not met before the scan or before the walk ran out of segments.
        if (jpeg[i + 1] == code) return static_cast<long>(i);
        if (jpeg[i + 1] == 0xDA) break;
        i += 2 + ((static_cast<std::size_t>(jpeg[i + 2]) << 8) | jpeg[i + 3]);
    }
    return -1;
}

std::vector<std::uint8_t> WithClaimedSize(std::vector<std::uint8_t> jpeg, int width, int height) {
    // Only a baseline frame is looked for, then a progressive one; with neither, the result is
    // empty.
    long frame = FindMarker(jpeg, 0xC0);
    if (frame < 0) frame = FindMarker(jpeg, 0xC2);
    if (frame < 0) return {};
    // Length (2), precision (1), then height and width, big-endian.
    const std::size_t at = static_cast<std::size_t>(frame) + 5;
    jpeg[at] = static_cast<std::uint8_t>(height >> 8);
    jpeg[at + 1] = static_cast<std::uint8_t>(height);
    jpeg[at + 2] = static_cast<std::uint8_t>(width >> 8);
    jpeg[at + 3] = static_cast<std::uint8_t>(width);
    return jpeg;
}

std::vector<std::uint8_t> CutAndClosed(const std::vector<std::uint8_t>& jpeg, std::size_t length) {
    // The end marker is added after the cut, so the file still ends properly even though data is
    // missing.
    std::vector<std::uint8_t> out = Cut(jpeg, length);
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

std::vector<ByteRange> ScanData(const std::vector<std::uint8_t>& jpeg) {
    std::vector<ByteRange> scans;
    std::size_t i = 2;
    while (i + 4 <= jpeg.size()) {
        // Outside scans the search steps one byte at a time until it meets a scan header.
        if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xDA) {
            ++i;
            continue;
        }
        // The data starts after the header segment, whose length comes from its two big-endian
        // bytes; until another marker is found the range runs to the end of the file.
        ByteRange scan{i + 2 + ((static_cast<std::size_t>(jpeg[i + 2]) << 8) | jpeg[i + 3]), jpeg.size()};
        // Inside coded data 0xFF is followed by a stuffed 0 or a restart marker.
        for (std::size_t j = scan.begin; j + 1 < jpeg.size(); ++j)
            if (jpeg[j] == 0xFF && jpeg[j + 1] != 0 && (jpeg[j + 1] < 0xD0 || jpeg[j + 1] > 0xD7)) {
                scan.end = j;
                break;
            }
        // The search resumes at the end of this scan's data, so a file with several scans gives
        // one range per scan in file order.
        scans.push_back(scan);
        i = scan.end;
    }
    return scans;
}

std::vector<CorpusEntry> MalformedBmpCorpus() {
    std::vector<CorpusEntry> corpus;
    auto add = [&](const std::string& name, std::vector<std::uint8_t> bytes, int expected) {
        corpus.push_back({name, std::move(bytes), expected});
    };

    BmpRecipe plain;
    plain.width = 5;
    plain.height = 3;
    // Sixteen bytes per line for three lines, every byte 0x5A.
    plain.pixels.assign(16 * 3, 0x5A);
    const std::vector<std::uint8_t> good = BuildBmp(plain);

    std::vector<std::uint8_t> bytes = good;
    bytes[0] = 'M';
    bytes[1] = 'B';
    add("wrong magic", bytes, 13);
    add("empty", {}, 13);
    add("magic only", {'B', 'M'}, 13);

    struct Dimensions { const char* name; std::int32_t width, height; };
    for (const Dimensions& d : {Dimensions{"zero width", 0, 3}, Dimensions{"zero height", 5, 0},
                                Dimensions{"negative width", -5, 3}, Dimensions{"height INT_MIN", 5, INT32_MIN},
                                Dimensions{"huge", 100000, 100000}, Dimensions{"huge top-down", 70000, -70000},
                                Dimensions{"wide line", INT32_MAX, 1}}) {
        BmpRecipe s = plain;
        s.width = d.width;
        s.height = d.height;
        // Names starting with "huge", and the width INT32_MAX, expect result 8, the one given to
        // sizes refused for what they would need; zero, negative and INT_MIN sides expect 13.
        add(d.name, BuildBmp(s), std::string(d.name).rfind("huge", 0) == 0 || d.width == INT32_MAX ? 8 : 13);
    }
    for (int bits : {0, 2, 7, 48, 64}) {
        BmpRecipe s = plain;
        s.bitCount = bits;
        add("bit count " + std::to_string(bits), BuildBmp(s), 13);
    }
    // The last two codes are legal only for other depths, so on the plain recipe they must be
    // refused.
    for (std::uint32_t compression : {4u, 5u, 99u, BI_RLE8 /* on 24 bits */, BI_BITFIELDS /* on 24 bits */}) {
        BmpRecipe s = plain;
        s.compression = compression;
        add("compression " + std::to_string(compression), BuildBmp(s), 13);
    }
    for (std::uint32_t headerSize : {0u, 1u, 16u, 41u, 200u, 0xFFFFFFFFu}) {
        bytes = good;
        // Offset 14 is the info header's size field; the rest of the file stays well-formed.
        Set32(bytes, 14, headerSize);
        add("header size " + std::to_string(headerSize), bytes, 13);
    }
    {
        BmpRecipe s = plain;
        s.bitCount = 8;
        // At four bytes per entry this table would need 4 GiB, far beyond the file.
        s.colourCount = 0x40000000;  // a colour table far past the end
        s.pixels.assign(8 * 3, 1);
        add("colour table past end", BuildBmp(s), 13);
        s.colourCount = 300;  // more entries than 8 bits can index, and not all present
        add("colour table too long", BuildBmp(s), 13);
    }
    {
        // The pixels follow the header as usual, wherever the file header says they are.
        for (std::uint32_t offset : {0x7FFFFFF0u, 3u, 0u}) {
            bytes = good;
            Set32(bytes, 10, offset);
            add("pixel offset " + std::to_string(offset), bytes, 0);
        }
    }
    // All-zero masks, a red mask with a hole, red and green overlapping, and a blue mask above 16
    // bits; each must be refused.
    for (std::vector<std::uint32_t> masks : {std::vector<std::uint32_t>{0, 0, 0}, {0xF0F0, 0x0F00, 0x000F},
                                             {0xFF00, 0x0FF0, 0x000F}, {0x7C00, 0x03E0, 0x1F0000}}) {
        BmpRecipe s = plain;
        s.bitCount = 16;
        s.compression = BI_BITFIELDS;
        s.masks = masks;
        // Five 16-bit pixels take 10 bytes, padded to 12 per line.
        s.pixels.assign(12 * 3, 0xFF);
        add("bit fields " + std::to_string(masks[0]) + "/" + std::to_string(masks[1]) + "/" + std::to_string(masks[2]),
            BuildBmp(s), 13);
    }
    {
        // Run-length data that runs off the picture, moves outside it, stops inside a literal run,
        // never ends, or comes with a top-down height.
        BmpRecipe s;
        s.width = 4;
        s.height = 2;
        s.bitCount = 8;
        s.compression = BI_RLE8;
        s.palette = {0x000000, 0xFF0000, 0x00FF00};
        s.colourCount = 3;
        // A run of 255 on a 4-pixel line and a move of 200 by 200 on a 4 by 2 picture are
        // accepted, so out-of-picture pixels are dropped rather than refused.
        s.pixels = {255, 1, 255, 2, 0, 0, 255, 1, 0, 1};
        add("rle8 runs past the width", BuildBmp(s), 0);
        s.pixels = {0, 2, 200, 200, 1, 1, 0, 1};
        add("rle8 move outside", BuildBmp(s), 0);
        // A literal of 200 with only three bytes left, data with no end escape, and a move missing
        // its two offset bytes are each refused.
        s.pixels = {0, 200, 1, 2, 1};
        add("rle8 literal past end", BuildBmp(s), 13);
        s.pixels = {2, 1};
        add("rle8 without end", BuildBmp(s), 13);
        s.pixels = {0, 2};
        add("rle8 move cut", BuildBmp(s), 13);
        s.pixels = {4, 1, 0, 0, 4, 2, 0, 1};
        // The same run data is refused when the height is negative, which marks a top-down layout.
        s.height = -2;
        add("rle8 top-down", BuildBmp(s), 13);
        s.height = 2;
        s.bitCount = 4;
        s.compression = BI_RLE4;
        s.pixels = {255, 0x12, 0, 255, 0x12};
        add("rle4 literal past end", BuildBmp(s), 13);
        // 4000 zero bytes are 2000 end-of-line escapes on a picture of 2 lines, and the result
        // must still be 0.
        s.pixels.assign(4000, 0);  // thousands of end-of-line escapes
        add("rle4 many line ends", BuildBmp(s), 0);
    }
    // Every proper prefix of a few well-formed files.
    BmpRecipe palette;
    palette.width = 9;
    palette.height = 4;
    palette.bitCount = 4;
    palette.palette = {0x102030, 0x405060, 0x708090};
    palette.colourCount = 3;
    // Nine 4-bit pixels are 36 bits, padded to 8 bytes per line.
    palette.pixels.assign(8 * 4, 0x12);
    BmpRecipe fields;
    fields.width = 3;
    fields.height = 2;
    fields.bitCount = 32;
    fields.compression = BI_BITFIELDS;
    // A 108-byte header holding four masks, alpha among them.
    fields.headerSize = 108;
    fields.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    fields.pixels.assign(12 * 2, 0x33);
    // Each length from 0 up to one byte short of the whole file is a separate entry, and every one
    // must be refused with 13.
    for (const auto& [name, whole] : {std::pair{std::string("plain"), good}, std::pair{std::string("palette"), BuildBmp(palette)},
                                      std::pair{std::string("v4 fields"), BuildBmp(fields)}})
        for (std::size_t length = 0; length < whole.size(); ++length)
            add(name + " cut at " + std::to_string(length), Cut(whole, length), 13);
    return corpus;
}

std::vector<CorpusEntry> MalformedJpegCorpus() {
    std::vector<CorpusEntry> corpus;
    auto add = [&](const std::string& name, std::vector<std::uint8_t> bytes, int expected) {
        corpus.push_back({name, std::move(bytes), expected});
    };
    // A baseline file from the program's own writer, 48 by 40 at quality 80, with a comment
    // segment.
    const std::vector<std::uint8_t> good = MakeJpeg(48, 40, 80, "comment");

    add("empty", {}, 1);
    add("one byte", {0xFF}, 1);
    add("start marker only", {0xFF, 0xD8}, 1);
    add("end marker only", {0xFF, 0xD9}, 1);
    std::vector<std::uint8_t> bytes = good;
    bytes[1] = 0xD9;
    add("wrong magic", bytes, 1);

    const long sof = FindMarker(good, 0xC0);
    if (sof > 0) {
        bytes = good;
        // Four bytes after the 0xFF of the frame marker is the sample precision byte.
        bytes[static_cast<std::size_t>(sof) + 4] = 12;  // sample precision
        add("12-bit", bytes, 1);
        // Height and width are the four bytes after the precision byte.
        struct Dimensions { const char* name; std::uint8_t height, width; };
        for (const Dimensions& d : {Dimensions{"zero width", 0x10, 0}, Dimensions{"zero height", 0, 0x10},
                                    Dimensions{"65535 square", 0xFF, 0xFF}, Dimensions{"32639 square", 0x7F, 0x7F}}) {
            bytes = good;
            const std::size_t at = static_cast<std::size_t>(sof) + 5;
            // Both bytes of a side take the same value, so 0xFF gives 65535 and 0x7F gives 0x7F7F
            // = 32639.
            bytes[at] = bytes[at + 1] = d.height;
            bytes[at + 2] = bytes[at + 3] = d.width;
            // libjpeg refuses sides over 65500 itself; the pixel cap refuses the rest before allocation.
            add(std::string("dimensions ") + d.name, bytes, d.height == 0x7F ? 8 : 1);
        }
    }
    add("CMYK", MakeCmykJpeg(32, 24), 1);
    // 5000 scans, of which 3109 are repeats beyond the legal script.
    add("thousands of scans", MakeManyScanJpeg(16, 16, 5000), 1);
    // The longest text one comment segment can hold must load.
    add("comment of 65533 bytes", InsertComment(good, std::string(65533, 'c')), 0);
    {
        // Many comments: bounded time however many there are.
        bytes = good;
        std::vector<std::uint8_t> many(bytes.begin(), bytes.begin() + 2);
        // Each comment has length 0x0102 = 258, its two length bytes plus the 256 letters that
        // follow.
        const std::vector<std::uint8_t> one = {0xFF, 0xFE, 0x01, 0x02};
        for (int i = 0; i < 20000; ++i) {
            many.insert(many.end(), one.begin(), one.end());
            many.insert(many.end(), 256, static_cast<std::uint8_t>('a' + i % 26));
        }
        many.insert(many.end(), bytes.begin() + 2, bytes.end());
        add("twenty thousand comments", many, 0);
    }
    {
        bytes = good;
        std::vector<std::uint8_t> shortComment(bytes.begin(), bytes.begin() + 2);
        // Both lengths are shorter than the two length bytes the count includes, and the file is
        // still expected to load.
        for (std::uint8_t length : {0, 1}) {
            shortComment.push_back(0xFF);
            shortComment.push_back(0xFE);
            shortComment.push_back(0);
            shortComment.push_back(length);
        }
        shortComment.insert(shortComment.end(), bytes.begin() + 2, bytes.end());
        add("comments with lengths 0 and 1", shortComment, 0);
    }
    const long sos = FindMarker(good, 0xDA);
    // Lengths run from 0 to size − 3, so every cut loses the end marker and at least one byte
    // before it; names past the scan header's offset say so.
    for (std::size_t length = 0; length + 2 < good.size(); ++length)
        add("cut at " + std::to_string(length) + (sos > 0 && static_cast<long>(length) > sos ? " (inside the scan)" : ""),
            Cut(good, length), 1);
    const std::vector<std::uint8_t> progressive = MakeManyScanJpeg(24, 16, 40);
    // Every seventh prefix of a 40-scan progressive file; the entries only have to be loaded,
    // whatever the result.
    for (std::size_t length = 0; length + 2 < progressive.size(); length += 7)
        add("progressive cut at " + std::to_string(length), Cut(progressive, length), kAnyResult);
    return corpus;
}

}  // namespace picture_files_test
