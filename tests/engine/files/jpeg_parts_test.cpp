// Large pictures encoded in parts on several threads: the joined stream is libjpeg's own with a
// restart marker every part, decodes to the pixels of one plain scan, does not depend on the number
// of threads, and keeps the comment and XMP segments where a plain file has them.
#include "files/jpeg_part_layout.h"
#include "files/jpeg_writer.h"
#include "files/picture_files_support.h"
#include "picture/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace picture_files_test;

namespace {

constexpr int kMcu = 16;  // the writer's 4:2:0 sampling

struct Size {
    int width, height;
};

// Sizes with two parts and more than eight (the restart numbers wrap), whole MCUs and cut ones.
constexpr Size kPartedSizes[] = {{1024, 1024}, {1001, 1043}, {1111, 997}, {1000, 5000}};

// The markers of a JPEG in file order, up to and including SOS.
std::vector<std::uint8_t> MarkersUpToScan(const std::vector<std::uint8_t>& jpeg) {
    std::vector<std::uint8_t> markers{jpeg.at(1)};
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        markers.push_back(jpeg[at + 1]);
        if (jpeg[at + 1] == 0xDA) break;
        at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    }
    return markers;
}

std::size_t FirstMarker(const std::vector<std::uint8_t>& jpeg, std::uint8_t marker) {
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
    return jpeg.size();
}

class JpegParts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ToolAvailable("cjpeg") || !ToolAvailable("djpeg")) GTEST_SKIP() << "libjpeg-turbo-progs are not installed";
    }

    Ref<Bitmap24> Photo(int w, int h, unsigned seed = 5) {
        auto p = Ref<Bitmap24>::Adopt(CreateBitmap24());
        EXPECT_EQ(p->Create(w, h), 1);
        PaintPhotoLike(*p, seed);
        return p;
    }

    std::vector<std::uint8_t> Cjpeg(const DibPicture& picture, const std::string& options) {
        const std::string ppm = folder.Path("source.ppm"), jpeg = folder.Path("cjpeg.jpg");
        EXPECT_TRUE(WritePpm(ppm, picture));
        EXPECT_TRUE(RunCommand("cjpeg " + options + " -outfile " + Quoted(jpeg) + " " + Quoted(ppm)));
        return ReadBytes(jpeg);
    }

    std::vector<std::uint8_t> Written(HBITMAP bitmap, const char* comment, std::string_view xmp, int threads) {
        const std::string path = folder.Path("parts.jpg");
        EXPECT_EQ(WriteJpegFile(path.c_str(), bitmap, comment, 90, xmp, threads), 0);
        return ReadBytes(path);
    }

    Ref<Bitmap24> Decoded(const std::vector<std::uint8_t>& jpeg) {
        auto p = Ref<Bitmap24>::Adopt(CreateBitmap24FromJpeg(jpeg.data(), static_cast<std::uint32_t>(jpeg.size())));
        EXPECT_TRUE(p);
        return p;
    }

    TempFolder folder;
};

TEST_F(JpegParts, LargePicturesAreLibjpegsStreamWithARestartEveryPartAndDecodeToTheSamePixels) {
    for (const Size size : kPartedSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        auto picture = Photo(size.width, size.height);
        const JpegPartLayout layout = PlanJpegParts(size.width, size.height, kMcu, kMcu);
        ASSERT_GT(layout.partCount, 1);
        const std::vector<std::uint8_t> ours = Written(picture->GetHandle(), nullptr, {}, 2);
        // libjpeg encoding the whole picture with a restart marker every part's MCU rows.
        EXPECT_TRUE(ours == Cjpeg(*picture, "-quality 90 -restart " + std::to_string(layout.partLines / kMcu)));
        // One plain scan, as every picture was written before, gives the same pixels.
        const std::vector<std::uint8_t> plain = Cjpeg(*picture, "-quality 90");
        EXPECT_EQ(CountDifferences(*Decoded(ours), *Decoded(plain), 3), 0);

        // The 32-bit section is read through the same colour conversion.
        auto wide = Ref<Bitmap32>::Adopt(CreateBitmap32());
        ASSERT_EQ(wide->Create(size.width, size.height), 1);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) std::memcpy(PixelAt(*wide, x, y), PixelAt(*picture, x, y), 3);
        EXPECT_TRUE(Written(wide->GetHandle(), nullptr, {}, 3) == ours);

        // A top-down section gives its parts' lines from the other end of its memory.
        HBITMAP topDown = CreateDibSection(MakeDibHeader(size.width, -size.height, 24));
        ASSERT_NE(topDown, nullptr);
        for (int line = 0; line < size.height; ++line)
            std::memcpy(DibRow(topDown, line), DibRow(picture->GetHandle(), size.height - 1 - line),
                        static_cast<std::size_t>(size.width) * 3);
        EXPECT_TRUE(Written(topDown, nullptr, {}, 2) == ours);
        DeleteDibSection(topDown);
    }
}

TEST_F(JpegParts, TheBytesDoNotDependOnTheNumberOfThreads) {
    auto picture = Photo(1001, 1043);
    const std::string comment = "IVP text 1.0 \xE6\x97\xA5\xE6\x9C\xAC";
    const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    const std::vector<std::uint8_t> one = Written(picture->GetHandle(), comment.c_str(), xmp, 1);
    for (int threads : {2, 3, 7, 64}) {
        SCOPED_TRACE(threads);
        EXPECT_TRUE(Written(picture->GetHandle(), comment.c_str(), xmp, threads) == one);
    }
    // The memory writer joins the same parts (it carries no XMP).
    const std::vector<std::uint8_t> file = Written(picture->GetHandle(), comment.c_str(), {}, 1);
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        JpegMemoryWriter writer(threads);
        std::uint32_t length = 0;
        ASSERT_EQ(writer.Write(picture->GetHandle(), comment.c_str(), 90, nullptr, length), 0);
        std::uint8_t* data = writer.TakeData(length);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(std::vector<std::uint8_t>(data, data + length) == file);
        std::free(data);
    }

    // Other readers take the joined file as it is, with its comment.
    const std::string path = folder.Path("joined.jpg");
    ASSERT_TRUE(WriteBytes(path, one));
    auto back = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(path.c_str()));
    ASSERT_TRUE(back);
    ASSERT_NE(back->GetComment(), nullptr);
    EXPECT_EQ(std::string(back->GetComment()), comment);
    const std::string pnm = folder.Path("djpeg.pnm");
    ASSERT_TRUE(RunCommand("djpeg -pnm -outfile " + Quoted(pnm) + " " + Quoted(path)));
    Pnm djpeg;
    ASSERT_TRUE(ReadPnm(pnm, djpeg));
    EXPECT_EQ(CountDifferences(*back, djpeg), 0);
    if (ToolAvailable("convert")) {
        const std::string magick = folder.Path("magick.ppm");
        ASSERT_TRUE(RunCommand("convert " + Quoted(path) + " " + Quoted(magick)));
        Pnm theirs;
        ASSERT_TRUE(ReadPnm(magick, theirs));
        EXPECT_EQ(CountDifferences(*back, theirs), 0);
    }
}

TEST_F(JpegParts, TheCommentAndXmpSegmentsStayWhereAPlainFileHasThem) {
    const std::string comment = "a panorama record";
    const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    const std::vector<std::uint8_t> plain = Written(Photo(64, 48)->GetHandle(), comment.c_str(), xmp, 2);
    const std::vector<std::uint8_t> parted = Written(Photo(1024, 1024)->GetHandle(), comment.c_str(), xmp, 2);
    // The same markers in the same order; the parted scan is announced by its restart interval.
    std::vector<std::uint8_t> expected = MarkersUpToScan(plain);
    ASSERT_EQ(expected.back(), 0xDA);
    expected.insert(expected.end() - 1, 0xDD);
    EXPECT_EQ(MarkersUpToScan(parted), expected);
    // Everything before the tables is the same bytes: start, JFIF, comment, XMP.
    const std::size_t tables = FirstMarker(plain, 0xDB);
    ASSERT_EQ(FirstMarker(parted, 0xDB), tables);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + static_cast<long>(tables), parted.begin()));
}

TEST_F(JpegParts, APictureTallerThanAFrameIsRefusedAndNoFileWritten) {
    auto picture = Photo(64, 70000);
    const std::string path = folder.Path("tall.jpg");
    EXPECT_NE(WriteJpegFile(path.c_str(), picture->GetHandle(), nullptr, 90, {}, 2), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    JpegMemoryWriter writer(2);
    std::uint32_t length = 0;
    EXPECT_NE(writer.Write(picture->GetHandle(), nullptr, 90, nullptr, length), 0);
}

TEST(JpegPartLayout, PartsCoverThePictureInWholeMcuRowsWithinTheLongestRestartInterval) {
    struct Case {
        Size size;
        bool parted;
    };
    const Case cases[] = {
        {{64, 48}, false}, {{700, 700}, false}, {{1024, 1024}, true}, {{4000, 4000}, true},
        {{8191, 4096}, true}, {{65535, 4000}, true}, {{16, 65500}, true}, {{65500, 65500}, true},
        {{16, 65501}, false},  // taller than a frame may be: left to the plain encoder, which refuses it
    };
    for (const Case& c : cases) {
        const int w = c.size.width, h = c.size.height;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const JpegPartLayout layout = PlanJpegParts(w, h, kMcu, kMcu);
        EXPECT_EQ(layout.partCount > 1, c.parted);
        if (layout.partCount == 1) {
            EXPECT_EQ(layout.restartInterval, 0u);
            continue;
        }
        EXPECT_EQ(layout.partLines % kMcu, 0);
        EXPECT_GE(std::int64_t{layout.partCount} * layout.partLines, h);
        EXPECT_LT(std::int64_t{layout.partCount - 1} * layout.partLines, h) << "no empty last part";
        EXPECT_EQ(layout.restartInterval, static_cast<unsigned>((w + kMcu - 1) / kMcu * (layout.partLines / kMcu)));
        EXPECT_LE(layout.restartInterval, 65535u);
        // More than 16 parts only where a part cannot take one more row of MCUs.
        if (layout.partCount > 16) {
            EXPECT_GT(layout.restartInterval + (w + kMcu - 1) / kMcu, 65535u);
        }
    }
}

TEST_F(JpegParts, OnlyOnePlainBaselineScanIsTakenApartForJoining) {
    auto picture = Photo(48, 40);
    const std::vector<std::uint8_t> plain = Cjpeg(*picture, "-quality 80");
    JpegScanPlace place;
    ASSERT_TRUE(FindJpegScan(plain.data(), plain.size(), place));
    EXPECT_EQ(plain[place.scanHeader + 1], 0xDA);
    EXPECT_EQ(plain[place.frameHeight] << 8 | plain[place.frameHeight + 1], 40);
    EXPECT_EQ(place.dataEnd, plain.size() - 2);

    std::vector<std::uint8_t> noEnd(plain.begin(), plain.end() - 2);
    std::vector<std::uint8_t> cut(plain.begin(), plain.begin() + static_cast<long>(place.scanHeader / 2));
    cut.insert(cut.end(), {0xFF, 0xD9});
    std::vector<std::uint8_t> longSegment = plain;
    longSegment[5] = 0xFF;  // the JFIF segment's length runs past the end
    longSegment[4] = 0xFF;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case refused[] = {
        {"progressive", Cjpeg(*picture, "-progressive")},
        {"restart markers", Cjpeg(*picture, "-restart 1")},
        {"arithmetic coding", Cjpeg(*picture, "-arithmetic")},
        {"no end marker", noEnd},
        {"cut inside the tables", cut},
        {"a segment longer than the file", longSegment},
        {"not a JPEG", std::vector<std::uint8_t>(100, 0xFF)},
        {"empty", {}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(FindJpegScan(c.bytes.data(), c.bytes.size(), place));
    }
}

}  // namespace
