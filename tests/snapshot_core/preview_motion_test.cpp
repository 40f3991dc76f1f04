// The preview's motion arithmetic: pacing, steps, zoom limits and one frame of motion.
#include "preview_motion.h"
#include "snapshot_job_types.h"
#include "source_preparation.h"
#include "test_pictures.h"

#include "view/view_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace snapshot {
namespace {

// Performance-counter ticks per millisecond, and one degree in radians for comparing fields of
// view.
constexpr std::int64_t kMs = kPerfCounterFrequency / 1000;
constexpr double kDegree = std::numbers::pi / 180;

// Four 40 ms frames average 40 ms; adding the 10 ms margin gives a 50 ms period, which is 20
// frames a second.
TEST(PreviewPacing, StartsAt30AndAdaptsEveryFourFrames) {
    PreviewPacer pacer;
    EXPECT_EQ(pacer.Rate(), 30);
    EXPECT_EQ(pacer.Period(), kPerfCounterFrequency / 30);
    for (int i = 0; i < 3; ++i) pacer.RecordWork(40 * kMs);
    EXPECT_EQ(pacer.Rate(), 30);  // not yet four frames
    pacer.RecordWork(40 * kMs);
    EXPECT_EQ(pacer.Period(), 50 * kMs);  // the average plus the 10 ms margin
    EXPECT_EQ(pacer.Rate(), 20);
}

// Four 1 ms frames would give an 11 ms period, below 1/60 s, so the rate stops at 60. From that
// shortest period a single 90 ms frame moves it to 100 ms. Frames of 5000 ms stop at the 1/3 s
// ceiling, a rate of 3.
TEST(PreviewPacing, StaysWithinItsBoundsAndAdaptsEveryFrameAtTheShortest) {
    PreviewPacer pacer;
    for (int i = 0; i < 4; ++i) pacer.RecordWork(1 * kMs);
    EXPECT_EQ(pacer.Period(), 16666 * kPerfCounterFrequency / 1000000);
    EXPECT_EQ(pacer.Rate(), 60);
    pacer.RecordWork(90 * kMs);  // at the shortest period one frame is enough
    EXPECT_EQ(pacer.Period(), 100 * kMs);
    EXPECT_EQ(pacer.Rate(), 10);
    for (int i = 0; i < 4; ++i) pacer.RecordWork(5000 * kMs);
    EXPECT_EQ(pacer.Period(), 333333 * kPerfCounterFrequency / 1000000);
    EXPECT_EQ(pacer.Rate(), 3);
}

// The turn step is per frame, so at 60 frames a second it is half the step at 30 and the turn per
// second stays the same.
TEST(PreviewSteps, AreHalfTheMainProgramsTurnAndItsZoom) {
    EXPECT_DOUBLE_EQ(TurnStepForRate(30), 2 * std::numbers::pi * 0.003 / 30);
    EXPECT_DOUBLE_EQ(ZoomStepForRate(30), 0.035);
    EXPECT_DOUBLE_EQ(TurnStepForRate(60) * 2, TurnStepForRate(30));
    EXPECT_GT(TurnStepForRate(0), 0);  // a rate of 0 never divides by zero
}

// base is the renderer's field of view at zoom 1 for a 320 × 240 view. The zooms computed for the
// two limits must give 130° and 30° on the same renderer.
TEST(PreviewZoom, TheLimitZoomsGiveTheirFieldsOfViewOnARenderer) {
    Ref<ViewRenderer> renderer = Ref<ViewRenderer>::Adopt(CreateViewRenderer(320, 240));
    Ref<Panorama> panorama = snapshot_test::PlainPanorama(1024, 512, {1, 2, 3});
    ASSERT_TRUE(renderer->AttachPanorama(panorama.get()));
    const double base = renderer->HorizontalFieldOfViewAt(1.0);
    EXPECT_NEAR(renderer->HorizontalFieldOfViewAt(ZoomForFieldOfView(base, kWidestPreviewView)), 130 * kDegree, 1e-12);
    EXPECT_NEAR(renderer->HorizontalFieldOfViewAt(ZoomForFieldOfView(base, kNarrowestPreviewView)), 30 * kDegree, 1e-12);
}

TEST(PreviewZoom, WantedValuesOutsideThirtyToOneHundredThirtyDegreesStopAtTheLimit) {
    const double base = std::numbers::pi / 4;
    const double widest = ZoomForFieldOfView(base, kWidestPreviewView);
    const double narrowest = ZoomForFieldOfView(base, kNarrowestPreviewView);
    struct Case {
        double wanted, zoom;
        bool limited;
    };
    // A larger zoom is a narrower view, so the widest limit is the smallest allowed zoom and the
    // narrowest limit the largest. Values on or just inside a limit are taken unchanged and not
    // marked limited. Values outside go to the nearer limit, except that zero, negative, NaN and
    // infinite requests all go to the widest.
    const Case cases[] = {
        {1.0, 1.0, false},          {narrowest, narrowest, false}, {widest * 1.001, widest * 1.001, false},
        {widest * 0.99, widest, true}, {narrowest * 1.01, narrowest, true}, {100, narrowest, true},
        {0, widest, true},          {-2, widest, true},            {std::nan(""), widest, true},
        {INFINITY, widest, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        const ZoomChoice choice = ChoosePreviewZoom(c.wanted, base);
        EXPECT_NEAR(choice.zoom, c.zoom, 1e-12);
        EXPECT_EQ(choice.limited, c.limited);
    }
}

// Each test starts from a prepared panorama whose live view faces azimuth 1.0, so turns are
// measured from there.
class PanoramaMotion : public ::testing::Test {
protected:
    void SetUp() override {
        panorama = snapshot_test::PlainPanorama(1024, 512, {1, 2, 3});
        ASSERT_TRUE(PrepareFromPanorama(job, panorama.get()));
        job.liveView->SetAzimuth(1.0);
    }
    Ref<Panorama> panorama;
    SnapshotJob job;
};

// A frame with a one-shot step applies only that step: the first call turns by 20 steps, not 25,
// and clears oneShotHorizontal. The second call then adds the continuous 5.
TEST_F(PanoramaMotion, AOneShotStepIsUsedOnceAndTheContinuousSpeedStays) {
    MotionSpeeds speeds;
    speeds.oneShotHorizontal = 20;
    speeds.horizontal = 5;
    const MotionStep first = StepLiveView(job, speeds, 30);
    EXPECT_TRUE(first.changed);
    EXPECT_FALSE(first.stopWheelTimer);
    EXPECT_NEAR(job.liveView->GetAzimuth(), 1.0 + 20 * TurnStepForRate(30), 1e-12);
    EXPECT_EQ(speeds.oneShotHorizontal, 0);
    StepLiveView(job, speeds, 30);
    EXPECT_NEAR(job.liveView->GetAzimuth(), 1.0 + 25 * TurnStepForRate(30), 1e-12);
    EXPECT_EQ(speeds.horizontal, 5);
}

// The zoom is multiplied by 1 + steps × 0.035, here 1.07. A one-shot of 1000 would pass 30°, so
// the field of view stops there and stopWheelTimer is set.
TEST_F(PanoramaMotion, ZoomingPastALimitStopsTheWheelTimer) {
    MotionSpeeds speeds;
    speeds.oneShotZoom = 2;
    const double before = job.liveView->GetZoom();
    MotionStep step = StepLiveView(job, speeds, 30);
    EXPECT_TRUE(step.changed);
    EXPECT_FALSE(step.stopWheelTimer);
    EXPECT_NEAR(job.liveView->GetZoom(), before * (1 + 2 * 0.035), 1e-12);
    speeds.oneShotZoom = 1000;  // far beyond 30°
    step = StepLiveView(job, speeds, 30);
    EXPECT_TRUE(step.stopWheelTimer);
    EXPECT_NEAR(job.liveView->GetHorizontalFieldOfView(), 30 * kDegree, 1e-9);
}

// With no speeds nothing changes, and with wideView set even a horizontal speed of 20 leaves the
// azimuth at 1.0.
TEST_F(PanoramaMotion, NothingMovesInWideViewOrWithoutSpeeds) {
    MotionSpeeds speeds;
    EXPECT_FALSE(StepLiveView(job, speeds, 30).changed);
    job.layout.wideView = true;
    speeds.horizontal = 20;
    EXPECT_FALSE(StepLiveView(job, speeds, 30).changed);
    EXPECT_DOUBLE_EQ(job.liveView->GetAzimuth(), 1.0);
}

// A 400 × 200 picture showing its 100 × 50 window at (100, 50), leaving room to move and zoom both
// ways.
class PictureMotion : public ::testing::Test {
protected:
    void SetUp() override {
        picture = snapshot_test::TwoColourPicture(400, 200, 200, {}, {});
        ASSERT_TRUE(PrepareFromPlainPicture(job, picture.get()));
        job.plainLeft = 100;
        job.plainTop = 50;
        job.plainWidth = 100;
        job.plainHeight = 50;
    }
    Ref<Bitmap24> picture;
    SnapshotJob job;
};

// The window moves against the speed, one pixel per unit here: horizontal 10 gives left 100 − 10 =
// 90, and vertical −5 gives top 50 + 5 = 55. A speed of 1000 would pass the picture's edge, so
// left stops at 0.
TEST_F(PictureMotion, TurningMovesTheShownWindowAgainstTheSpeed) {
    MotionSpeeds speeds;
    speeds.horizontal = 10;
    speeds.vertical = -5;
    const MotionStep step = StepLiveView(job, speeds, 30);
    EXPECT_TRUE(step.changed);
    EXPECT_EQ(job.plainLeft, 90);
    EXPECT_EQ(job.plainTop, 55);
    speeds.horizontal = 1000;  // stops at the picture's edge
    speeds.vertical = 0;
    StepLiveView(job, speeds, 30);
    EXPECT_EQ(job.plainLeft, 0);
}

// The expected 4 × 1.035 is one zoom step from 4, which is the picture's 400 pixels over the
// 100-pixel window; the window shrinks to match. Unlike the panorama, the wheel timer stops when
// the step is taken in full. Zooming out from the whole picture is held at 1.0, and the timer
// keeps running.
TEST_F(PictureMotion, TheWheelTimerStopsWhenTheMagnificationIsTakenAsAsked) {
    MotionSpeeds speeds;
    speeds.oneShotZoom = 1;
    MotionStep step = StepLiveView(job, speeds, 30);
    EXPECT_TRUE(step.changed);
    EXPECT_TRUE(step.stopWheelTimer);
    EXPECT_NEAR(job.plainMagnification, 4 * 1.035, 1e-12);
    EXPECT_LT(job.plainWidth, 100);

    job.plainLeft = job.plainTop = 0;
    job.plainWidth = 400;
    job.plainHeight = 200;
    speeds.oneShotZoom = -1;  // below 1: limited, the wheel goes on counting
    step = StepLiveView(job, speeds, 30);
    EXPECT_FALSE(step.stopWheelTimer);
    EXPECT_DOUBLE_EQ(job.plainMagnification, 1.0);
}

}  // namespace
}  // namespace snapshot
