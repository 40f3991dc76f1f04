// The picture that is copied, saved or printed, and the size limit of copies.
#include "output_picture.h"
#include "layout_rules.h"
#include "snapshot_job_types.h"
#include "source_preparation.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace snapshot {
namespace {

using snapshot_test::Bgr;
using snapshot_test::PixelAt;

// Fields are in blue, green, red order. kGrey has three different channels, so a swapped channel
// order would not compare equal.
constexpr Bgr kRed{0, 0, 255};
constexpr Bgr kBlue{255, 0, 0};
constexpr Bgr kGrey{90, 120, 150};

TEST(OutputSize, LengthsBecomePixelsAtTheResolution) {
    struct Case {
        int resolution, um, pixels;
    };
    // Micrometres become pixels at dots per inch, rounded to nearest. 297000 µm at 300 dpi is
    // 3507.9, giving 3508; 10000 at 150 is 59.06, giving 59. A resolution of zero or below gives
    // 0.
    const Case cases[] = {
        {300, 300000, 3543}, {300, 200000, 2362}, {300, 297000, 3508}, {300, 420000, 4961},
        {96, 25400, 96},     {72, 12700, 36},     {150, 10000, 59},    {96, 0, 0},
        {0, 25400, 0},       {-96, 25400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.um);
        EXPECT_EQ(OutputPixels(c.resolution, c.um), c.pixels);
    }
}

TEST(OutputSize, CopiesAboveTenMillionPixelsAreReduced) {
    struct Case {
        int width, height, expectedWidth, expectedHeight;
        bool reduced;
    };
    // The limit is ten million pixels. Above it both sides are multiplied by one factor and cut
    // down to whole pixels, so the product stays at or under the limit. A3 at 300 dpi has 17403188
    // pixels; a factor of about 0.758 gives 2659.2 and 3760.6, cut to 2659 × 3760.
    const Case cases[] = {
        {3543, 2362, 3543, 2362, false},   // 30 × 20 cm at 300 dpi
        {3508, 4961, 2659, 3760, true},    // A3 at 300 dpi
        {10000, 1000, 10000, 1000, false}, // exactly the limit
        {10001, 1000, 10000, 999, true},
        {16384, 16384, 3162, 3162, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const LimitedSize size = LimitCopiedSize(c.width, c.height);
        EXPECT_EQ(size.width, c.expectedWidth);
        EXPECT_EQ(size.height, c.expectedHeight);
        EXPECT_EQ(size.reduced, c.reduced);
        EXPECT_LE(static_cast<long long>(size.width) * size.height, kMaximumCopiedPixels);
    }
}

TEST(OutputSize, ALimitedPictureIsACopyOrAReduction) {
    Ref<Bitmap24> small = snapshot_test::TwoColourPicture(40, 30, 20, kRed, kBlue);
    ASSERT_TRUE(small);
    bool reduced = true;
    Ref<Bitmap24> copy = LimitCopiedPicture(*small, reduced);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(reduced);
    // Even when nothing is reduced, the result is a separate bitmap with the same pixels, not the
    // source itself.
    EXPECT_NE(copy.get(), small.get());
    ASSERT_EQ(copy->Width(), 40);
    ASSERT_EQ(copy->Height(), 30);
    for (int x : {0, 19, 20, 39}) EXPECT_EQ(PixelAt(*copy, x, 10), PixelAt(*small, x, 10)) << x;

    // The colour change at column 1754 is halfway across; after reduction, column 10 still lies on
    // the red side and column 2600 on the blue side.
    Ref<Bitmap24> large = snapshot_test::TwoColourPicture(3508, 4961, 1754, kRed, kBlue);
    ASSERT_TRUE(large);
    Ref<Bitmap24> limited = LimitCopiedPicture(*large, reduced);
    ASSERT_TRUE(limited);
    EXPECT_TRUE(reduced);
    EXPECT_EQ(limited->Width(), 2659);
    EXPECT_EQ(limited->Height(), 3760);
    EXPECT_EQ(PixelAt(*limited, 10, 100), kRed);
    EXPECT_EQ(PixelAt(*limited, 2600, 100), kBlue);
}

class OutputPictureTest : public ::testing::Test {
protected:
    OutputPictureTest() {
        job.layout = DefaultLayout();
        job.layout.pictureWidth = 25400;   // 96 pixels at 96 dpi
        job.layout.pictureHeight = 12700;  // 48
    }
    SnapshotJob job;
};

TEST_F(OutputPictureTest, AnOrdinaryPictureIsScaledToTheSize) {
    Ref<Bitmap24> source = snapshot_test::TwoColourPicture(40, 20, 20, kRed, kBlue);
    // The 40 × 20 source is stretched 2.4 times to 96 × 48; columns 5 and 80 lie well away from
    // the stretched colour change.
    ASSERT_TRUE(PrepareFromPlainPicture(job, source.get()));
    Ref<Bitmap24> picture = MakeOutputPicture(job, 96);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 96);
    EXPECT_EQ(picture->Height(), 48);
    EXPECT_EQ(PixelAt(*picture, 5, 20), kRed);
    EXPECT_EQ(PixelAt(*picture, 80, 20), kBlue);
    // The same job at 300 dpi gives 300 × 150: the physical size stays, and only the pixel count
    // follows the resolution.
    Ref<Bitmap24> print = MakeOutputPicture(job, 300);
    ASSERT_TRUE(print);
    EXPECT_EQ(print->Width(), 300);
    EXPECT_EQ(print->Height(), 150);
}

TEST_F(OutputPictureTest, AnOrdinaryPictureShowsItsShownWindow) {
    Ref<Bitmap24> source = snapshot_test::TwoColourPicture(40, 20, 20, kRed, kBlue);
    ASSERT_TRUE(PrepareFromPlainPicture(job, source.get()));
    // Only source columns 20 to 39, all blue, are stretched over the full output width.
    job.plainLeft = 20;  // the right half only
    job.plainWidth = 20;
    Ref<Bitmap24> picture = MakeOutputPicture(job, 96);
    ASSERT_TRUE(picture);
    EXPECT_EQ(PixelAt(*picture, 5, 20), kBlue);
    EXPECT_EQ(PixelAt(*picture, 60, 20), kBlue);
}

TEST_F(OutputPictureTest, APanoramaIsRenderedInPerspectiveOrAsTheWideStrip) {
    Ref<Panorama> panorama = snapshot_test::PlainPanorama(512, 256, kGrey);
    ASSERT_TRUE(PrepareFromPanorama(job, panorama.get()));
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        job.layout.wideView = wide;
        Ref<Bitmap24> picture = MakeOutputPicture(job, 96);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Width(), 96);
        EXPECT_EQ(picture->Height(), 48);
        // A single-coloured panorama is grey at the centre in either mode, so this checks the size
        // and that something was drawn.
        EXPECT_EQ(PixelAt(*picture, 48, 24), kGrey);
    }
}

TEST_F(OutputPictureTest, TheWideViewShowsTheWholeTurnThePerspectiveOnlyPartOfIt) {
    Ref<Bitmap24> halves = snapshot_test::TwoColourPicture(512, 256, 256, kRed, kBlue);
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(512, 256));
    panorama->SetPicture(halves.get());
    ASSERT_TRUE(PrepareFromPanorama(job, panorama.get()));
    // The perspective covers only part of the turn, so at this azimuth its middle row holds one
    // colour. The wide strip shows the whole turn and so both halves, each over more than 30 of
    // its 96 columns.
    job.liveView->SetAzimuth(1.5);
    auto coloursInMiddleRow = [](const Bitmap24& picture) {
        int red = 0, blue = 0;
        for (int x = 0; x < picture.Width(); ++x) {
            red += PixelAt(picture, x, picture.Height() / 2) == kRed;
            blue += PixelAt(picture, x, picture.Height() / 2) == kBlue;
        }
        return std::pair{red, blue};
    };
    Ref<Bitmap24> perspective = MakeOutputPicture(job, 96);
    job.layout.wideView = true;
    Ref<Bitmap24> wide = MakeOutputPicture(job, 96);
    ASSERT_TRUE(perspective && wide);
    const auto [perspectiveRed, perspectiveBlue] = coloursInMiddleRow(*perspective);
    EXPECT_TRUE(perspectiveRed == 0 || perspectiveBlue == 0);
    const auto [wideRed, wideBlue] = coloursInMiddleRow(*wide);
    EXPECT_GT(wideRed, 30);
    EXPECT_GT(wideBlue, 30);
}

TEST_F(OutputPictureTest, ThePerspectiveFollowsTheLiveView) {
    Ref<Bitmap24> left = snapshot_test::TwoColourPicture(512, 256, 256, kRed, kBlue);
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(512, 256));
    panorama->SetPicture(left.get());
    ASSERT_TRUE(PrepareFromPanorama(job, panorama.get()));
    job.liveView->SetZoom(2);
    job.liveView->SetAzimuth(1.0);
    Ref<Bitmap24> first = MakeOutputPicture(job, 96);
    // Adding π turns the view to the opposite side. Each colour covers half the turn, so with the
    // narrower view of zoom 2 the centre pixel lands in the other colour.
    job.liveView->SetAzimuth(1.0 + 3.141592653589793);
    Ref<Bitmap24> second = MakeOutputPicture(job, 96);
    ASSERT_TRUE(first && second);
    EXPECT_NE(PixelAt(*first, 48, 24), PixelAt(*second, 48, 24));
}

TEST_F(OutputPictureTest, SharpeningChangesEdgesOnly) {
    Ref<Bitmap24> source = snapshot_test::TwoColourPicture(96, 48, 48, Bgr{60, 60, 60}, Bgr{180, 180, 180});
    ASSERT_TRUE(PrepareFromPlainPicture(job, source.get()));
    Ref<Bitmap24> plain = MakeOutputPicture(job, 96);
    job.layout.sharpen = true;
    Ref<Bitmap24> sharp = MakeOutputPicture(job, 96);
    ASSERT_TRUE(plain && sharp);
    EXPECT_EQ(PixelAt(*sharp, 10, 20), PixelAt(*plain, 10, 20));  // flat parts stay
    EXPECT_EQ(PixelAt(*sharp, 85, 20), PixelAt(*plain, 85, 20));
    // Across the edge the dark side gets darker and the light side lighter.
    int plainLow = 255, plainHigh = 0, sharpLow = 255, sharpHigh = 0;
    // Columns 40 to 55 straddle the colour change at column 48.
    for (int x = 40; x < 56; ++x) {
        plainLow = std::min<int>(plainLow, PixelAt(*plain, x, 20).g);
        plainHigh = std::max<int>(plainHigh, PixelAt(*plain, x, 20).g);
        sharpLow = std::min<int>(sharpLow, PixelAt(*sharp, x, 20).g);
        sharpHigh = std::max<int>(sharpHigh, PixelAt(*sharp, x, 20).g);
    }
    EXPECT_LT(sharpLow, plainLow);
    EXPECT_GT(sharpHigh, plainHigh);
    // The strength is the picture layer's shift 3.
    Ref<Bitmap24> expected = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(expected->Create(96, 48));
    // Sharpening the unsharpened output with shift 3 must give the same row, so sharpening runs
    // after scaling, on the output picture.
    ASSERT_TRUE(plain->Sharpen(expected.get(), 3));
    for (int x = 0; x < 96; ++x) ASSERT_EQ(PixelAt(*sharp, x, 20), PixelAt(*expected, x, 20)) << x;
}

TEST_F(OutputPictureTest, AbsurdSizesAndMissingSourcesAreRefused) {
    Ref<Panorama> panorama = snapshot_test::PlainPanorama(64, 32, kGrey);
    // Without a prepared source nothing can be drawn, and a null result comes back.
    EXPECT_FALSE(MakeOutputPicture(job, 96)) << "no source";
    ASSERT_TRUE(PrepareFromPanorama(job, panorama.get()));
    struct Case {
        int width, height, resolution;
    };
    // Each case breaks one limit: a side so long that its pixel count overflows, a picture too
    // large at 300 dpi, a resolution of zero, below zero or INT_MAX, or a side of zero or less.
    const Case cases[] = {
        {INT_MAX, 12700, 96}, {25400, INT_MAX, 300}, {2000000, 100000, 300}, {25400, 12700, 0},
        {25400, 12700, -300}, {0, 12700, 96},        {25400, -1, 96},        {25400, 12700, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " × " << c.height << " @ " << c.resolution);
        job.layout.pictureWidth = c.width;
        job.layout.pictureHeight = c.height;
        EXPECT_FALSE(MakeOutputPicture(job, c.resolution));
    }
}

}  // namespace
}  // namespace snapshot
