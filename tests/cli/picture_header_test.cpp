// Picture sizes read from headers alone: real files written by the engine and the shipped samples,
// and hand-made headers for what encoders rarely write.
#include "picture/bitmap.h"
#include "picture_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every call with the same name gives the same path in the system's temporary folder, so a later
// write replaces the earlier file.
fs::path TempFile(const std::string& name) { return fs::temp_directory_path() / ("ombrina-header-" + name); }

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before the caller reads the file back.
void Write(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Big-endian, high byte first, keeping only the low 16 bits: 9600 (0x2580) becomes 0x25, 0x80.
void Append16(Bytes& b, int v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

// Little-endian in `count` bytes; a negative value goes out in two's complement, so −200 in four
// bytes is 0x38, 0xFF, 0xFF, 0xFF.
void AppendLe(Bytes& b, std::int64_t v, int count) {
    for (int i = 0; i < count; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
}

// A JPEG segment with `payload` bytes after its length.
void Segment(Bytes& b, int marker, const Bytes& payload) {
    b.push_back(0xFF);
    b.push_back(static_cast<std::uint8_t>(marker));
    // The length counts its own two bytes, so a 14-byte payload gets 16; only payloads up to 65533
    // bytes fit.
    Append16(b, static_cast<int>(payload.size()) + 2);
    b.insert(b.end(), payload.begin(), payload.end());
}

// A start-of-frame payload: precision 8, then height before width, then three components, each
// with an id, sampling 0x11 and a table number.
Bytes Frame(int width, int height) {
    Bytes f{8};
    Append16(f, height);
    Append16(f, width);
    f.insert(f.end(), {3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1});
    return f;
}

// The start-of-image marker comes first, then the segments in the order given; no scan data and no
// end marker follow.
Bytes Jpeg(const std::vector<std::pair<int, Bytes>>& segments) {
    Bytes b{0xFF, 0xD8};
    for (const auto& [marker, payload] : segments) Segment(b, marker, payload);
    return b;
}

// The signature and twelve zero bytes put the header size at offset 14; the 12-byte core header
// stores width and height in 2 bytes each, all other sizes in 4, and 16 zero bytes follow.
Bytes Bmp(int infoSize, std::int64_t width, std::int64_t height) {
    Bytes b{'B', 'M'};
    b.resize(b.size() + 4 + 4 + 4);  // file size, reserved, pixel offset: not looked at
    AppendLe(b, infoSize, 4);
    AppendLe(b, width, infoSize == 12 ? 2 : 4);
    AppendLe(b, height, infoSize == 12 ? 2 : 4);
    b.resize(b.size() + 16);
    return b;
}

// Signature, IHDR length 13 and type, width and height big-endian, then depth 8, colour type 2 and
// three zero bytes; no CRC is added.
Bytes Png(std::uint32_t width, std::uint32_t height) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
    b.insert(b.end(), {8, 2, 0, 0, 0});
    return b;
}

}  // namespace

// The shipped sample is 2400×1800; the engine-written pictures are 333×77 and are read back under
// one shared name that is removed at the end of each round.
TEST(PictureHeader, RealFilesGiveTheirSize) {
    PictureSize size;
    ASSERT_TRUE(ReadPictureSize(std::string(OMBRINA_BIN_DIR) + "/サンプル素材/サンプル画像/魚眼レンズ180度.jpg", size));
    EXPECT_EQ(size.width, 2400);
    EXPECT_EQ(size.height, 1800);
    // The engine's own writers, under names that say nothing about the kind.
    for (const char* name : {"written.jpg", "written.bmp"}) {
        auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
        ASSERT_TRUE(picture && picture->Create(333, 77) != 0);
        const fs::path path = TempFile(name);
        picture->SetFileName(path.c_str());
        ASSERT_EQ(picture->Save(), 0) << name;
        const fs::path renamed = TempFile("renamed");
        fs::rename(path, renamed);
        // Cleared so that the second round cannot pass on the 333×77 left over from the first.
        size = {};
        EXPECT_TRUE(ReadPictureSize(renamed.string(), size)) << name;
        EXPECT_EQ(size.width, 333) << name;
        EXPECT_EQ(size.height, 77) << name;
        fs::remove(renamed);
    }
}

TEST(PictureHeader, HeadersWithAndWithoutASize) {
    // Two of these put the frame past byte 120000, beyond any fixed 64 KiB prefix.
    const Bytes bigExif(60000, 0x45);
    struct Case {
        const char* name;
        Bytes bytes;
        bool known;
        int width, height;
    };
    const Case cases[] = {
        {"baseline", Jpeg({{0xE0, Bytes(14, 0)}, {0xDB, Bytes(65, 1)}, {0xC0, Frame(9600, 7200)}}), true, 9600, 7200},
        {"progressive after large metadata", Jpeg({{0xE1, bigExif}, {0xE1, bigExif}, {0xC2, Frame(16384, 16384)}}), true, 16384, 16384},
        {"tables before the frame are not frames", Jpeg({{0xC4, Bytes(20, 0)}, {0xCC, Bytes(4, 0)}, {0xC1, Frame(10, 20)}}), true, 10, 20},
        {"height only after the scan", Jpeg({{0xC0, Frame(640, 0)}}), false, 0, 0},
        {"scan before any frame", Jpeg({{0xDA, Bytes(10, 0)}}), false, 0, 0},
        {"cut short in a segment", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x40}, false, 0, 0},
        {"frame header cut short", Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 8, 0x10}, false, 0, 0},
        {"no marker after the start", Bytes{0xFF, 0xD8, 'h', 'i'}, false, 0, 0},
        {"BMP information header", Bmp(40, 5000, 4000), true, 5000, 4000},
        {"BMP top-down rows", Bmp(124, 300, -200), true, 300, 200},
        {"BMP core header", Bmp(12, 640, 480), true, 640, 480},
        {"BMP negative width", Bmp(40, -5, 4), false, 0, 0},
        {"BMP unknown header size", Bmp(20, 5, 4), false, 0, 0},
        {"PNG", Png(8191, 4096), true, 8191, 4096},
        {"PNG past the int range", Png(0x80000000u, 1), false, 0, 0},
        {"PNG without IHDR first", [] { Bytes b = Png(5, 5); b[12] = 'X'; return b; }(), false, 0, 0},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, false, 0, 0},
        {"empty", Bytes{}, false, 0, 0},
    };
    const fs::path path = TempFile("case");
    for (const Case& c : cases) {
        Write(path, c.bytes);
        PictureSize size;
        // When the size is not known, whatever the reader left in `size` is not checked.
        EXPECT_EQ(ReadPictureSize(path.string(), size), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(size.width, c.width) << c.name;
            EXPECT_EQ(size.height, c.height) << c.name;
        }
    }
    fs::remove(path);
    PictureSize size;
    // The file was removed just above, so this reads a missing path.
    EXPECT_FALSE(ReadPictureSize(path.string(), size));  // no file
}
