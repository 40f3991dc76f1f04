// Reduced JPEG decoding for previews: libjpeg's own scaled output, checked against djpeg at the same
// scale, and the same refusals as a full decode.
#include "picture/bitmap.h"
#include "files/jpeg_reader.h"
#include "files/picture_files_corpus.h"
#include "files/picture_files_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace picture_files_test;

namespace {

// Each test gets its own temporary folder, which is removed with its files when the fixture is
// destroyed.
class ReducedJpeg : public ::testing::Test {
protected:
    TempFolder folder;
};

// Holds a decoded record's section until the end of the test.
struct Decoded {
    DecodedPicture picture{};
    // Frees the section and the comment even when an ASSERT leaves the loop early, so each case
    // cleans up after itself.
    ~Decoded() {
        DeleteDibSection(picture.handle);
        std::free(picture.comment);
    }
    int Width() const { return picture.header.bV4Width; }
    int Height() const { return picture.header.bV4Height; }
};

TEST(ReducedJpegScale, TheSmallestScaleThatStillReachesTheWantedSide) {
    struct Case { unsigned width, height; int side; unsigned denom; };
    // Each expected denominator is the largest of 8, 4, 2 and 1 whose rounded-up longer side still
    // reaches the wanted side. For example, 4000 / 8 = 500 reaches 500 but not 501, so 501 needs
    // 1/4 (1000). Likewise 300 / 2 = 150 meets 150 but not 160, so 160 keeps the full size.
    const Case cases[] = {
        {4000, 3000, 160, 8}, {4000, 3000, 500, 8}, {4000, 3000, 501, 4}, {3000, 4000, 1000, 4},
        {4000, 3000, 1001, 2}, {4000, 3000, 2001, 1}, {300, 200, 160, 1}, {300, 200, 150, 2},
        {7, 5, 1, 8}, {4001, 3000, 501, 8},  // 4001 / 8 rounds up to 501
    };
    for (const Case& c : cases) {
        // Names the case in any failure message, since all cases share one test.
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " + std::to_string(c.side));
        EXPECT_EQ(JpegReductionFor(c.width, c.height, c.side), c.denom);
    }
}

TEST_F(ReducedJpeg, DecodesAsDjpegScalesWithTheFastTransform) {
    if (!ToolAvailable("djpeg")) GTEST_SKIP() << "libjpeg-turbo-progs are not installed";
    const std::string jpeg = folder.Path("photo.jpg"), pnm = folder.Path("djpeg.pnm");
    struct Case { const char* name; std::vector<std::uint8_t> bytes; int side; const char* scale; int width, height; };
    // The sizes come from rounding up the division of 803 × 611: 1/8 gives 101 × 77, 1/4 gives 201
    // × 153 and 1/2 gives 402 × 306. At side 100 the eighth (101) is enough, but at 120 it is not,
    // so a quarter is taken.
    const std::vector<Case> cases = {
        {"an eighth", MakeJpeg(803, 611, 85), 100, "1/8", 101, 77},
        {"a quarter", MakeJpeg(803, 611, 85), 120, "1/4", 201, 153},
        {"a half", MakeJpeg(803, 611, 85), 300, "1/2", 402, 306},
        {"whole", MakeJpeg(120, 90, 85), 160, "1/1", 120, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(jpeg, c.bytes));
        Decoded decoded;
        ASSERT_EQ(ReadJpegFileReduced(jpeg.c_str(), c.side, &decoded.picture), 0);
        EXPECT_EQ(decoded.Width(), c.width);
        EXPECT_EQ(decoded.Height(), c.height);
        // djpeg runs at the same scale with the fast integer transform and without smoothing, and
        // the reduced decode must match its output with no differing pixel at all.
        ASSERT_TRUE(RunCommand(std::string("djpeg -pnm -dct fast -nosmooth -scale ") + c.scale + " -outfile " +
                               Quoted(pnm) + " " + Quoted(jpeg)));
        Pnm reference;
        ASSERT_TRUE(ReadPnm(pnm, reference));
        auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24FromHandle(decoded.picture.handle));
        ASSERT_TRUE(picture);
        EXPECT_EQ(CountDifferences(*picture, reference), 0);
    }
}

// Every refused case must leave the handle null, and the codes differ between a broken stream and
// an oversized size claim.
TEST_F(ReducedJpeg, RefusesWhatAFullDecodeRefuses) {
    const std::string path = folder.Path("refused.jpg");
    const std::vector<std::uint8_t> whole = MakeJpeg(640, 480, 80);
    std::vector<std::uint8_t> huge = MakeJpeg(16, 16, 80);
    const std::size_t sof = static_cast<std::size_t>(FindMarker(huge, 0xC0));
    // Bytes 5 to 8 after the marker's first byte hold the frame height and width, high byte first,
    // so only the size claim changes.
    huge[sof + 5] = 0xEA, huge[sof + 6] = 0x60, huge[sof + 7] = 0xEA, huge[sof + 8] = 0x60;  // 60000 × 60000
    struct Case { const char* name; std::vector<std::uint8_t> bytes; int result; };
    const std::vector<Case> cases = {
        {"cut inside the scan", std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)), 1},
        {"a header claiming a huge picture", huge, 8},
        {"too many scans", MakeManyScanJpeg(16, 16, 3000), 1},
        {"CMYK", MakeCmykJpeg(16, 16), 1},
        {"empty file", {}, 1},
        {"not a JPEG at all", std::vector<std::uint8_t>(500, 0x5A), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        DecodedPicture picture{};
        EXPECT_EQ(ReadJpegFileReduced(path.c_str(), 160, &picture), c.result);
        EXPECT_EQ(picture.handle, nullptr);
    }
    DecodedPicture picture{};
    // The file still holds the last case's bytes, which give 1 at side 160, so getting 87 here
    // shows that a side of 0 is refused before the data is judged.
    EXPECT_EQ(ReadJpegFileReduced(path.c_str(), 0, &picture), 87);
    EXPECT_EQ(ReadJpegFileReduced(folder.Path("missing.jpg").c_str(), 160, &picture), 2);
    EXPECT_EQ(picture.handle, nullptr);
}

}  // namespace
