// Preparing the three kinds of source: the delivered fisheye lens for a lens photograph without
// one, its placement from LensLock.ini, the shade ratios, and hostile lens files.
#include "snapshot_job_types.h"
#include "source_preparation.h"
#include "test_pictures.h"

#include "shipped_lenses.h"

#include "lens/lens_image.h"
#include "view/view_renderer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace snapshot {
namespace {

using snapshot_test::Bgr;

// Each test gets a temporary library folder holding the delivered lens files. libraryFolder ends
// in a slash because file names are appended to it directly.
class LibraryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        job.libraryFolder = folder_.path().toStdString() + "/";
        ASSERT_TRUE(WriteSnapshotLensFiles(folder_.path().toStdString()));
    }
    // Replaces the whole file, so each case sees only its own text.
    void WriteFile(const char* name, const std::string& text) const {
        std::ofstream out(job.libraryFolder + name, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Prepends the section header to the given lines.
    void WriteLock(const std::string& lines) const { WriteFile(kLensLockFile, "[LensLock]\n" + lines); }
    // A two-colour photograph wrapped as a lens image; it has no lens of its own until preparation
    // gives it one.
    static Ref<LensImage> Photograph(int width, int height) {
        Ref<Bitmap24> photo = snapshot_test::TwoColourPicture(width, height, width / 2, Bgr{40, 80, 120}, Bgr{200, 160, 120});
        return Ref<LensImage>::Adopt(CreateLensImage(photo.get()));
    }

    QTemporaryDir folder_;
    SnapshotJob job;
};

TEST_F(LibraryFolder, LensLockValuesParseCompletelyOrKeepTheirDefaults) {
    struct Case {
        const char* lines;
        double x, y, radius;
    };
    // Each value must parse in full as a finite number or it keeps its default of 0.5, 0.5 or 1.0.
    // Trailing letters, an empty value, nan and inf are ignored, while surrounding spaces are
    // allowed. No range is checked here, so 1e9 is read as it stands and only PlaceLens refuses
    // it.
    const Case cases[] = {
        {"LensCenterX=0.25\nLensCenterY=0.75\nLensRadius=0.9\n", 0.25, 0.75, 0.9},
        {"", 0.5, 0.5, 1.0},
        {"LensRadius=abc\n", 0.5, 0.5, 1.0},
        {"LensRadius=1.2x\n", 0.5, 0.5, 1.0},
        {"LensRadius=nan\n", 0.5, 0.5, 1.0},
        {"LensRadius=inf\n", 0.5, 0.5, 1.0},
        {"LensRadius=\n", 0.5, 0.5, 1.0},
        {"LensRadius=1e9\n", 0.5, 0.5, 1e9},
        {"LensCenterX= 0.3 \n", 0.3, 0.5, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        WriteLock(c.lines);
        const LensLockValues values = ReadLensLock(job.libraryFolder);
        EXPECT_DOUBLE_EQ(values.centerX, c.x);
        EXPECT_DOUBLE_EQ(values.centerY, c.y);
        EXPECT_DOUBLE_EQ(values.radius, c.radius);
    }
    // A folder without the file gives the defaults.
    const LensLockValues missing = ReadLensLock(job.libraryFolder + "nowhere/");
    EXPECT_DOUBLE_EQ(missing.radius, 1.0);
}

TEST(LensPlacement, TruncatesCentreAndRadiusAndRefusesAbsurdValues) {
    struct Case {
        LensLockValues values;
        int width, height;
        bool ok;
        LensPlacement expected;
    };
    // The centre is the fraction times the size, truncated, with y measured up from the bottom:
    // 0.25 × 201 = 50.25 gives 50, and (1 − 0.2) × 101 = 80.8 gives 80. The radius is the ratio
    // times half the height, which is the shorter side here: 0.8 × 50.5 = 40.4 gives 40. A circle
    // four photographs wide is accepted, but five is not. A radius of half a pixel, a non-positive
    // radius, a centre far outside and a zero width are all refused.
    const Case cases[] = {
        {{0.5, 0.5, 1.0}, 200, 100, true, {100, 50, 50}},
        {{0.25, 0.2, 0.8}, 201, 101, true, {50, 80, 40}},  // y counted from the bottom row
        {{0.5, 0.5, 1e9}, 200, 100, false, {}},
        {{0.5, 0.5, 20}, 200, 100, false, {}},              // a circle five photographs wide
        {{0.5, 0.5, 16}, 200, 100, true, {100, 50, 800}},   // four are still a lens
        {{0.5, 0.5, 0}, 200, 100, false, {}},
        {{0.5, 0.5, -1}, 200, 100, false, {}},
        {{0.5, 0.5, 0.01}, 200, 100, false, {}},            // half a pixel
        {{1e6, 0.5, 1.0}, 200, 100, false, {}},
        {{0.5, -1e300, 1.0}, 200, 100, false, {}},
        {{0.5, 0.5, 1.0}, 0, 100, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.radius);
        LensPlacement placement;
        ASSERT_EQ(PlaceLens(c.values, c.width, c.height, placement), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(placement.centerX, c.expected.centerX);
        EXPECT_EQ(placement.centerY, c.expected.centerY);
        EXPECT_EQ(placement.radius, c.expected.radius);
    }
}

TEST(ShadeRatios, RecordOnlyTheSidesTheCircleCrosses) {
    struct Case {
        LensPlacement placement;
        int width, height;
        double left, right, above, below;
    };
    constexpr double kKeep = 0.9;
    // For each side the circle crosses, the ratio is how far the circle runs past that edge
    // divided by the radius; other sides keep their earlier value. Centre (30, 20) with radius 40
    // runs 10 past the left, giving 0.25, and 20 past the bottom, giving 0.5. Centre (190, 90)
    // runs 30 past the right and the top, giving 0.75. Radius 50 from (100, 50) only reaches the
    // edges.
    const Case cases[] = {
        {{100, 50, 40}, 200, 100, kKeep, kKeep, kKeep, kKeep},
        {{100, 50, 60}, 200, 100, kKeep, kKeep, 10.0 / 60, 10.0 / 60},
        {{30, 20, 40}, 200, 100, 0.25, kKeep, kKeep, 0.5},
        {{190, 90, 40}, 200, 100, kKeep, 0.75, 0.75, kKeep},
        {{100, 50, 50}, 200, 100, kKeep, kKeep, kKeep, kKeep},  // touching is not crossing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.placement.centerX << "," << c.placement.centerY << " r" << c.placement.radius);
        PanoramaView view;
        view.dShadeRatioLeft = view.dShadeRatioRight = view.dShadeRatioAbove = view.dShadeRatioBelow = kKeep;
        SetShadeRatios(view, c.placement, c.width, c.height);
        EXPECT_DOUBLE_EQ(view.dShadeRatioLeft, c.left);
        EXPECT_DOUBLE_EQ(view.dShadeRatioRight, c.right);
        EXPECT_DOUBLE_EQ(view.dShadeRatioAbove, c.above);
        EXPECT_DOUBLE_EQ(view.dShadeRatioBelow, c.below);
    }
}

// 1.5 times half of 48 gives a radius of 36 around (32, 24). The visible angles are all 0, the
// live view shows the new panorama, and the job is not marked as a plain picture.
TEST_F(LibraryFolder, APhotographWithoutLensGetsTheDeliveredFisheye) {
    WriteLock("LensCenterX=0.5\nLensCenterY=0.5\nLensRadius=1.5\n");
    Ref<LensImage> image = Photograph(64, 48);
    ASSERT_TRUE(PrepareFromLensImage(job, image.get()));
    Ref<LensModel> lens = Ref<LensModel>::Adopt(image->GetLens());
    ASSERT_TRUE(lens);
    EXPECT_TRUE(lens->IsKindOf(kTypeFisheyeLens));
    EXPECT_EQ(lens->ptCenter.x, 32);
    EXPECT_EQ(lens->ptCenter.y, 24);
    EXPECT_EQ(lens->nRadiusOuter, 36);
    EXPECT_EQ(job.lensImage.get(), image.get());
    ASSERT_TRUE(job.panorama);
    const PanoramaView& view = job.panorama->GetView();
    EXPECT_EQ(view.dVisibleAngleAbove, 0);
    EXPECT_EQ(view.dVisibleAngleBelow, 0);
    EXPECT_EQ(view.dVisibleAngleLeft, 0);
    EXPECT_EQ(view.dVisibleAngleRight, 0);
    // The circle of radius 36 runs 4 pixels past the sides and 12 past the top and bottom.
    EXPECT_DOUBLE_EQ(view.dShadeRatioLeft, 4.0 / 36);
    EXPECT_DOUBLE_EQ(view.dShadeRatioRight, 4.0 / 36);
    EXPECT_DOUBLE_EQ(view.dShadeRatioAbove, 12.0 / 36);
    EXPECT_DOUBLE_EQ(view.dShadeRatioBelow, 12.0 / 36);
    ASSERT_TRUE(job.liveView);
    EXPECT_EQ(job.liveView->GetPanorama(), job.panorama.get());
    EXPECT_FALSE(job.plainPictureJob);
}

// The first preparation gives the image the delivered lens. The second, pointed at a folder with
// no lens files, still succeeds and leaves that same lens object on the image.
TEST_F(LibraryFolder, APhotographWithItsOwnLensKeepsIt) {
    Ref<LensImage> image = Photograph(64, 48);
    ASSERT_TRUE(PrepareFromLensImage(job, image.get()));
    Ref<LensModel> first = Ref<LensModel>::Adopt(image->GetLens());
    SnapshotJob again;
    again.libraryFolder = job.libraryFolder + "missing/";  // no lens files there: not needed
    ASSERT_TRUE(PrepareFromLensImage(again, image.get()));
    Ref<LensModel> second = Ref<LensModel>::Adopt(image->GetLens());
    EXPECT_EQ(first.get(), second.get());
    EXPECT_TRUE(again.panorama);
}

// Each case first restores the delivered files, then spoils either the lock values or the lens
// profile, and uses a fresh job so no earlier result carries over. Every case must fail without
// leaving a panorama. The last check shows that a radius ratio of 3, which is 72 pixels on a 64 ×
// 48 photograph, is still accepted.
TEST_F(LibraryFolder, HostileLensFilesFailCleanly) {
    struct Case {
        const char* what;
        const char* lock;     // null: leave the delivered one
        const char* profile;  // null: leave the delivered one; "" removes it
    };
    const Case cases[] = {
        {"radius 1e9", "LensRadius=1e9\n", nullptr},
        {"radius 0", "LensRadius=0\n", nullptr},
        {"radius -1", "LensRadius=-1\n", nullptr},
        {"centre far away", "LensCenterX=-1e12\n", nullptr},
        {"no lens.ivl", nullptr, ""},
        {"lens.ivl not XML", nullptr, "this is not a lens"},
        {"lens.ivl of another kind", nullptr, "<?xml version='1.0'?><RoundLensProfile><dRadiusRatio>x</dRadiusRatio></RoundLensProfile>"},
        {"lens.ivl cut short", nullptr, "<?xml version='1.0'?><FisheyeLensProfile><dAngleAbove>1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteSnapshotLensFiles(folder_.path().toStdString()));
        if (c.lock) WriteLock(c.lock);
        if (c.profile && *c.profile == '\0') std::remove((job.libraryFolder + kLensProfileFile).c_str());
        if (c.profile && *c.profile != '\0') WriteFile(kLensProfileFile, c.profile);
        Ref<LensImage> image = Photograph(64, 48);
        SnapshotJob fresh;
        fresh.libraryFolder = job.libraryFolder;
        EXPECT_FALSE(PrepareFromLensImage(fresh, image.get()));
        EXPECT_FALSE(fresh.panorama);
    }
    // A circle much larger than the photograph that is still a circle converts.
    ASSERT_TRUE(WriteSnapshotLensFiles(folder_.path().toStdString()));
    WriteLock("LensRadius=3\n");
    Ref<LensImage> image = Photograph(64, 48);
    EXPECT_TRUE(PrepareFromLensImage(job, image.get()));
}

// A null pointer for any kind of source, or a bitmap without pixels, fails, and the job is not
// marked as a plain picture.
TEST(SourcePreparation, NullOrEmptySourcesFail) {
    SnapshotJob job;
    EXPECT_FALSE(PrepareFromLensImage(job, nullptr));
    EXPECT_FALSE(PrepareFromPanorama(job, nullptr));
    EXPECT_FALSE(PrepareFromPlainPicture(job, nullptr));
    Ref<Bitmap24> empty = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_FALSE(PrepareFromPlainPicture(job, empty.get()));
    EXPECT_FALSE(job.plainPictureJob);
}

// Each of these upper angles makes preparation fail and leaves the job without a live view.
TEST(SourcePreparation, APanoramaThatCannotBeShownFails) {
    for (double above : {std::nan(""), static_cast<double>(INFINITY), -1.5707963267948966}) {
        SCOPED_TRACE(above);
        Ref<Panorama> panorama = snapshot_test::PlainPanorama(256, 128, Bgr{1, 2, 3});
        panorama->GetView().dAngleAbove = above;  // no vertical span, or none at all
        SnapshotJob job;
        EXPECT_FALSE(PrepareFromPanorama(job, panorama.get()));
        EXPECT_FALSE(job.liveView);
    }
}

// The job holds the caller's panorama object itself, with an added reference.
TEST(SourcePreparation, APanoramaIsKeptWithItsLiveView) {
    Ref<Panorama> panorama = snapshot_test::PlainPanorama(256, 128, Bgr{1, 2, 3});
    SnapshotJob job;
    const int before = panorama->RefCount();
    ASSERT_TRUE(PrepareFromPanorama(job, panorama.get()));
    EXPECT_EQ(job.panorama.get(), panorama.get());
    EXPECT_GT(panorama->RefCount(), before);
    ASSERT_TRUE(job.liveView);
    EXPECT_FALSE(job.plainPictureJob);
}

// A plain picture turns wideView off and starts with the whole picture in its window at
// magnification 1.
TEST(SourcePreparation, AnOrdinaryPictureIsShownWholeAndFlat) {
    Ref<Bitmap24> picture = snapshot_test::TwoColourPicture(300, 200, 150, Bgr{}, Bgr{});
    SnapshotJob job;
    job.layout.wideView = true;
    ASSERT_TRUE(PrepareFromPlainPicture(job, picture.get()));
    EXPECT_TRUE(job.plainPictureJob);
    EXPECT_FALSE(job.layout.wideView);
    EXPECT_EQ(job.plainPicture.get(), picture.get());
    EXPECT_EQ(job.plainLeft, 0);
    EXPECT_EQ(job.plainTop, 0);
    EXPECT_EQ(job.plainWidth, 300);
    EXPECT_EQ(job.plainHeight, 200);
    EXPECT_DOUBLE_EQ(job.plainMagnification, 1.0);
}

// Resizing gives the target 200 × 150 and keeps the zoom and azimuth. A zero or negative side, or
// one of 100000, is refused, and the existing renderer stays in place.
TEST(LiveView, FollowsTheFrameKeepingDirectionAndZoom) {
    Ref<Panorama> panorama = snapshot_test::PlainPanorama(512, 256, Bgr{1, 2, 3});
    SnapshotJob job;
    ASSERT_TRUE(PrepareFromPanorama(job, panorama.get()));
    job.liveView->SetZoom(2.0);
    job.liveView->SetAzimuth(1.25);
    ASSERT_TRUE(ResizeLiveView(job, 200, 150));
    EXPECT_EQ(job.liveView->GetTarget()->Width(), 200);
    EXPECT_EQ(job.liveView->GetTarget()->Height(), 150);
    EXPECT_DOUBLE_EQ(job.liveView->GetZoom(), 2.0);
    EXPECT_DOUBLE_EQ(job.liveView->GetAzimuth(), 1.25);
    ViewRenderer* kept = job.liveView.get();
    for (auto size : {std::pair{0, 100}, std::pair{100, -1}, std::pair{100000, 100}, std::pair{100, 100000}}) {
        EXPECT_FALSE(ResizeLiveView(job, size.first, size.second));
        EXPECT_EQ(job.liveView.get(), kept);
    }
}

// A 100 × 100 frame makes the 400 × 200 picture's window square, so the window takes the frame's
// shape rather than the picture's; a zero width is refused.
TEST(LiveView, AnOrdinaryPicturesWindowTakesTheFramesAspect) {
    Ref<Bitmap24> picture = snapshot_test::TwoColourPicture(400, 200, 200, Bgr{}, Bgr{});
    SnapshotJob job;
    ASSERT_TRUE(PrepareFromPlainPicture(job, picture.get()));
    ASSERT_TRUE(ResizeLiveView(job, 100, 100));
    EXPECT_EQ(job.plainWidth, job.plainHeight);
    EXPECT_FALSE(ResizeLiveView(job, 0, 100));
}

}  // namespace
}  // namespace snapshot
