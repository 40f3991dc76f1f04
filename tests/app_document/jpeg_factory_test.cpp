// The document's JPEG bytes: what the encoder is fed (rows from the top, red-green-blue, quality
// 75, the comment), that a picture larger than the first buffer is kept whole, and the diagnostic
// lines when memory runs out.
#include "jpeg_factory.h"
#include "test_pictures.h"

#include "picture/bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Ref<Bitmap24> MakeNoisePicture(int width, int height) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || !picture->Create(width, height)) return {};
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * 3; ++i) {
            state = state * 1664525u + 1013904223u;
            picture->GetRows()[y][i] = static_cast<std::uint8_t>(state >> 24);
        }
    return picture;
}

Ref<Bitmap24> Decode(const std::vector<std::uint8_t>& bytes) {
    return Ref<Bitmap24>::Adopt(CreateBitmap24FromJpeg(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
}

// Blue, green, red of the pixel at (x, y), y counted from the top.
struct Bgr {
    int b, g, r;
};
Bgr PixelAt(const Bitmap24& picture, int x, int y) {
    const std::uint8_t* p = picture.GetRows()[picture.Height() - 1 - y] + 3 * x;
    return {p[0], p[1], p[2]};
}

// A record text as long as `length`, as the lens-file dialog writes into a panorama's comment.
std::string LongComment(std::size_t length) {
    std::string text = "<?xml version=\"1.0\"?><IVP>";
    while (text.size() + 6 < length) text += "0.125 ";
    return text + "</IVP>";
}

TEST(JpegFactory, PicturesLargerThanTheFirstBufferAreKeptWhole) {
    // Noise alone stays well below width × height × 3 + 1024 at quality 75; what overflows that
    // first buffer is a small picture with its record text in the comment. Past 4096 bytes the
    // buffer already has to grow while the library hands over full blocks.
    struct Case {
        int side;
        std::size_t commentLength;
    };
    for (const Case c : {Case{8, 1500}, Case{16, 1500}, Case{16, 9000}}) {
        SCOPED_TRACE(testing::Message() << c.side << " with " << c.commentLength);
        Ref<Bitmap24> noise = MakeNoisePicture(c.side, c.side);
        const std::string comment = LongComment(c.commentLength);
        std::vector<std::uint8_t> bytes;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(EncodeJpegFactory(noise.get(), comment.c_str(), bytes));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // A buffer fixed at its first capacity would have had no room for these bytes.
        EXPECT_GE(bytes.size(), JpegFactoryInitialCapacity(c.side, c.side));
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
        EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
        EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);
        Ref<Bitmap24> back = Decode(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Width(), c.side);
        EXPECT_EQ(back->Height(), c.side);
        EXPECT_STREQ(back->GetComment(), comment.c_str());
    }
}

TEST(JpegFactory, RowsGoTopFirstInRedGreenBlue) {
    // Four flat 8 × 8 quarters, so that the JPEG keeps their colours closely.
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(picture && picture->Create(16, 16));
    const Bgr quarters[2][2] = {{{0, 0, 255}, {0, 255, 0}}, {{255, 0, 0}, {255, 255, 255}}};  // [top][left]
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = picture->GetRows()[15 - y] + 3 * x;
            const Bgr& c = quarters[y / 8][x / 8];
            p[0] = static_cast<std::uint8_t>(c.b), p[1] = static_cast<std::uint8_t>(c.g), p[2] = static_cast<std::uint8_t>(c.r);
        }
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(EncodeJpegFactory(picture.get(), nullptr, bytes));
    Ref<Bitmap24> back = Decode(bytes);
    ASSERT_TRUE(back);
    for (int qy = 0; qy < 2; ++qy)
        for (int qx = 0; qx < 2; ++qx) {
            SCOPED_TRACE(testing::Message() << "quarter " << qy << "," << qx);
            const Bgr want = quarters[qy][qx];
            const Bgr got = PixelAt(*back, qx * 8 + 3, qy * 8 + 3);
            EXPECT_NEAR(got.b, want.b, 40);
            EXPECT_NEAR(got.g, want.g, 40);
            EXPECT_NEAR(got.r, want.r, 40);
        }
}

// The first value of the first quantisation table: 16 scaled by the quality (8 at 75, 6 at 80).
int FirstQuantisationValue(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 2; i + 5 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDB) return bytes[i + 5];
    return -1;
}

std::string CommentOf(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 2; i + 4 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xFE) {
            const std::size_t length = bytes[i + 2] * 256u + bytes[i + 3];
            if (length < 2 || i + 2 + length > bytes.size()) return "<broken>";
            return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(i + 4),
                               bytes.begin() + static_cast<std::ptrdiff_t>(i + 2 + length));
        }
    return "";
}

TEST(JpegFactory, UsesTheLibraryDefaultQualityAndKeepsTheComment) {
    Ref<Bitmap24> picture = MakeRampPicture(40, 24);
    ASSERT_EQ(picture->GetQuality(), 80);  // the picture's own quality is not the one used
    struct Case {
        const char* comment;
        std::string expected;
    };
    const Case cases[] = {{nullptr, ""}, {"", ""}, {"<?xml version=\"1.0\"?><IVP/>", "<?xml version=\"1.0\"?><IVP/>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment ? c.comment : "(null)");
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(EncodeJpegFactory(picture.get(), c.comment, bytes));
        EXPECT_EQ(FirstQuantisationValue(bytes), 8);
        EXPECT_EQ(CommentOf(bytes), c.expected);
        Ref<Bitmap24> back = Decode(bytes);
        ASSERT_TRUE(back);
        EXPECT_STREQ(back->GetComment() ? back->GetComment() : "", c.expected.c_str());
    }
}

void* FailingBlock(void*, std::size_t) { return nullptr; }
void* PoolBlock(void* codec, std::size_t size) { return DefaultJpegFactoryMemory().allocateBlock(codec, size); }
void* NoGrowth(void* buffer, std::size_t size) { return buffer == nullptr ? std::malloc(size) : nullptr; }
void* NoBuffer(void*, std::size_t) { return nullptr; }

TEST(JpegFactory, MemoryFailuresPrintALineAndGiveNoBytes) {
    struct Case {
        const char* name;
        std::size_t commentLength;
        JpegFactoryMemory memory;
        const char* line;
    };
    const Case cases[] = {
        {"no block", 0, {FailingBlock, std::realloc}, "MALLOC FAILED jpegFactory init_destination()\n"},
        {"no growth at the end", 1500, {PoolBlock, NoGrowth}, "BUFFER OVERFLOW jpegFactory term_destination()\n"},
        {"no growth for a full block", 9000, {PoolBlock, NoGrowth},
         "BUFFER OVERFLOW jpegFactory empty_output_buffer()\n"},
        {"no buffer", 0, {PoolBlock, NoBuffer}, "MALLOC FAILED jpegFactory EncodePictureData()\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Bitmap24> noise = MakeNoisePicture(16, 16);
        const std::string comment = c.commentLength > 0 ? LongComment(c.commentLength) : std::string();
        std::vector<std::uint8_t> bytes{1, 2, 3};
        testing::internal::CaptureStdout();
        EXPECT_FALSE(EncodeJpegFactory(noise.get(), comment.c_str(), bytes, c.memory));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(JpegFactory, NoPictureGivesNoBytes) {
    Ref<Bitmap24> empty = Ref<Bitmap24>::Adopt(CreateBitmap24());
    for (const Bitmap24* picture : {static_cast<const Bitmap24*>(nullptr), static_cast<const Bitmap24*>(empty.get())}) {
        std::vector<std::uint8_t> bytes{1};
        EXPECT_FALSE(EncodeJpegFactory(picture, nullptr, bytes));
        EXPECT_TRUE(bytes.empty());
    }
}

}  // namespace
