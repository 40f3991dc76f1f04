/*
 * Exercises the frame pacing and view motion helpers as plain functions on fake inputs. The pacer
 * turns recorded frame times into a period, a rate and turn speeds, and those speeds drive
 * ApplyTurning and StepReturn on a ViewControl. `PlainView` is a minimal control, and subclasses
 * override one setter to act as a limit. The deadline and wait helpers are tested against the
 * performance counter, and MotionNotices against frame-by-frame flags and masks, checking the
 * exact order of posted ids.
 */
#include "frame_pacer.h"
#include "motion_notices.h"
#include "record/panorama_view.h"
#include "player.h"
#include "sync_event.h"
#include "view_motion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;
// Counter ticks per millisecond, so times below are written as multiples of kMs.
constexpr std::int64_t kMs = kPerfCounterFrequency / 1000;

double Degrees(double radians) { return radians * 180 / kPi; }

// An unconstrained view: the azimuth wraps into [0, 2π), everything else is taken as given, and the
// field of view follows the renderer's rule (45° across at zoom 1).
class PlainView : public ViewControl {
public:
    double azimuth = 0;
    double elevation = 0;
    double zoom = 1;
    double Azimuth() const override { return azimuth; }
    double Elevation() const override { return elevation; }
    double Zoom() const override { return zoom; }
    // Wraps into [0, 2π) using floor, so -0.1 becomes 2π - 0.1 and 2π becomes 0. The value stored
    // is the value returned.
    double SetAzimuth(double a) override { return azimuth = a - std::floor(a / kTwoPi) * kTwoPi; }
    double SetElevation(double e) override { return elevation = e; }
    double SetZoom(double z) override { return zoom = z; }
    // At zoom 1 this gives π/4, which is 45°. It reaches 90° where tan(π/8) / z = 1, that is z =
    // tan(π/8), about 0.414.
    double HorizontalFieldOfViewAt(double z) const override { return 2 * std::atan(std::tan(kPi / 8) / z); }
};

// Runs the pacer on frames that each take `frameMs` until the period has settled.
FramePacer SettledPacer(double frameMs) {
    FramePacer pacer;
    // 64 equal frames are enough to get past the pacer's four-frame adaptation steps many times
    // over.
    for (int i = 0; i < 64; ++i) pacer.RecordFrame(static_cast<std::int64_t>(frameMs * kMs));
    return pacer;
}

}  // namespace

TEST(FramePacer, PeriodFollowsFrameTimePlusHeadroomWithinBounds) {
    struct Case {
        double frameMs;
        int rate;
    };
    // The expected rates fit a period of frame time plus 10 ms, bounded at both ends. For example
    // 15 ms frames give 25 ms and 40 fps, and 190 ms frames give 200 ms and 5 fps. Short frames
    // stop at 60 fps, and 900 ms frames are held at 3 fps by kLongestPeriod.
    const Case cases[] = {{0.5, 60}, {6.0, 60}, {15.0, 40}, {23.0, 30}, {90.0, 10}, {190.0, 5}, {900.0, 3}};
    for (const Case& c : cases) {
        const FramePacer pacer = SettledPacer(c.frameMs);
        EXPECT_EQ(pacer.Rate(), c.rate) << c.frameMs << " ms frames";
        EXPECT_GE(pacer.Period(), FramePacer::kShortestPeriod);
        EXPECT_LE(pacer.Period(), FramePacer::kLongestPeriod);
    }
}

TEST(FramePacer, AdaptsEveryFourFramesExceptAtTheLowerBound) {
    FramePacer pacer;
    // Before any frame is recorded the pacer runs at 30 fps.
    EXPECT_EQ(pacer.Rate(), 30);
    for (int i = 0; i < 3; ++i) pacer.RecordFrame(1 * kMs);
    EXPECT_EQ(pacer.Rate(), 30);  // not yet four frames
    pacer.RecordFrame(1 * kMs);
    // The fourth 1 ms frame triggers the first adaptation, which lands on the shortest period.
    EXPECT_EQ(pacer.Period(), FramePacer::kShortestPeriod);
    // At the lower bound a single slow frame already counts.
    pacer.RecordFrame(40 * kMs);
    // 40 ms plus the 10 ms headroom gives 50 ms, which is 20 fps, right after one frame.
    EXPECT_EQ(pacer.Period(), 50 * kMs);
    EXPECT_EQ(pacer.Rate(), 20);
    pacer.RecordFrame(0);
    pacer.RecordFrame(0);
    pacer.RecordFrame(0);
    EXPECT_EQ(pacer.Rate(), 20);
    pacer.RecordFrame(0);
    // Away from the lower bound, it takes four zero-length frames to return to the shortest period
    // at 60 fps.
    EXPECT_EQ(pacer.Rate(), 60);
}

TEST(FramePacer, AHeldTurningButtonTurns32Point4DegreesPerSecondAtAnyRate) {
    for (const double frameMs : {90.0, 3.0, 23.0}) {
        const FramePacer pacer = SettledPacer(frameMs);
        PlainView view;
        view.azimuth = 1.0;
        // One second of frames at the pacer's period.
        const int frames = static_cast<int>(kPerfCounterFrequency / pacer.Period());
        ASSERT_EQ(frames, pacer.Rate());
        for (int i = 0; i < frames; ++i) ApplyTurning(view, 30, 0, 0, pacer.Speeds());
        // 30 units turn 32.4° per second at every rate, that is 1.08° per unit. The per-frame step
        // shrinks as the rate grows.
        EXPECT_NEAR(Degrees(view.azimuth - 1.0), 32.4, 1e-9) << "at " << pacer.Rate() << " fps";
    }
    for (const int rate : {10, 60}) {
        PlainView view;
        // The second and third arguments are vertical and zoom units, so -30 lowers the elevation
        // by 32.4° in one second of frames.
        for (int i = 0; i < rate; ++i) ApplyTurning(view, 0, -30, 1, TurnSpeedsForRate(rate));
        EXPECT_NEAR(Degrees(view.elevation), -32.4, 1e-9);
        // A zoom unit changes the zoom by the factor (1 + 1.05/f) per frame: about e^1.05 a second.
        EXPECT_NEAR(view.zoom, std::pow(1 + 1.05 / rate, rate), 1e-12);
    }
}

TEST(FramePacer, FrameEndsStayOnTheGridOfPeriodsUnlessTheWorkerFellBehind) {
    const std::int64_t period = 16 * kMs;
    struct Case {
        std::int64_t previous, start, expected;
    };
    // After a real previous frame the deadline is previous + period while the start is earlier
    // than that. Otherwise it is start + period. A previous of 0 counts as no frame, so 5 ms gives
    // 21 ms rather than 16 ms.
    const Case cases[] = {
        {0, 5 * kMs, 21 * kMs},                 // the first frame
        {100 * kMs, 101 * kMs, 116 * kMs},      // woke 1 ms late: made up in this frame
        {100 * kMs, 100 * kMs, 116 * kMs},
        {100 * kMs, 115 * kMs, 116 * kMs},      // a long frame still ends on the grid
        {100 * kMs, 116 * kMs, 132 * kMs},      // a whole period behind: no rushing
        {100 * kMs, 300 * kMs, 316 * kMs},
    };
    for (const Case& c : cases) EXPECT_EQ(NextFrameDeadline(c.previous, c.start, period), c.expected) << c.start;
}

TEST(FramePacer, WaitEndsAtTheDeadlineOrAtOnceWhenStopped) {
    SyncEvent stop(SyncEvent::ResetMode::kManual);
    const std::int64_t period = 20 * kMs;
    std::int64_t start = PerfCounterNow();
    // True means the deadline was reached. The counter check confirms the wait did not end early.
    EXPECT_TRUE(WaitForFrameEnd(stop, start + period, period));
    EXPECT_GE(PerfCounterNow(), start + period);

    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.Set();
    });
    start = PerfCounterNow();
    // The stop event set after 20 ms ends a wait that would last 2 s. False reports the stop, and
    // the 1 s bound allows for slow scheduling.
    EXPECT_FALSE(WaitForFrameEnd(stop, start + 100 * period, 100 * period));
    EXPECT_LT(PerfCounterNow() - start, 1000 * kMs);
    stopper.join();
}

TEST(ViewMotion, ZoomingOutStopsAt120Degrees) {
    PlainView view;
    view.zoom = kFirstZoom;
    // 500 zoom-out frames at 30 fps is more than enough to reach the widest view and be held
    // there.
    for (int i = 0; i < 500; ++i) ApplyTurning(view, 0, 0, -1, TurnSpeedsForRate(30));
    EXPECT_LE(view.HorizontalFieldOfViewAt(view.zoom), kWidestFieldOfView);
    // One more -1 step, a factor of 1 - 1.05/30, would pass kWidestFieldOfView. So the zoom
    // stopped on the last step that stayed within it.
    EXPECT_GT(view.HorizontalFieldOfViewAt(view.zoom * (1 - 1.05 / 30)), kWidestFieldOfView);
    // A drag so fast that the factor would fall to zero or below changes nothing.
    const double zoom = view.zoom;
    // At rate 3 the factor would be 1 - 1.05 · 400 / 3 = -139. ApplyTurning returns false and
    // leaves the zoom as it was.
    EXPECT_FALSE(ApplyTurning(view, 0, 0, -400, TurnSpeedsForRate(3)));
    EXPECT_EQ(view.zoom, zoom);
}

TEST(ViewMotion, ReturnToTheFirstViewTakesTheShorterWayRound) {
    struct Case {
        double fromDegrees;
        double toDegrees;
    };
    const Case cases[] = {{350, 10}, {10, 350}, {100, 0}, {300, 0}, {0, 200}};
    for (const Case& c : cases) {
        PlainView view;
        view.azimuth = c.fromDegrees * kPi / 180;
        view.elevation = 0.5;
        view.zoom = 2;
        const FirstView first{c.toDegrees * kPi / 180, 0};
        // ShortestTurn picks the signed turn of at most π. From 350° to 10° it is +20°, and from
        // 0° to 200° it is -160°.
        const double expectedTurn = ShortestTurn(view.azimuth, first.azimuth);
        ASSERT_LE(std::fabs(expectedTurn), kPi);
        const TurnSpeeds speeds = TurnSpeedsForRate(30);
        double turned = 0;
        int frames = 0;
        ReturnStep step;
        do {
            const double before = view.azimuth;
            step = StepReturn(view, kReturnToFirstView, first, speeds);
            const double moved = ShortestTurn(before, view.azimuth);
            // Every step goes the same way, never further than 80 units.
            EXPECT_GE(moved * expectedTurn, 0);
            EXPECT_LE(std::fabs(moved), 80 * speeds.angleStep + 1e-12);
            turned += moved;
        } while (!step.finished && ++frames < 10000);
        // The 10000-frame cap only keeps a non-finishing return from looping forever. Reaching it
        // fails here.
        ASSERT_TRUE(step.finished);
        EXPECT_NEAR(turned, expectedTurn, 1e-9) << c.fromDegrees << " -> " << c.toDegrees;
        EXPECT_DOUBLE_EQ(view.azimuth, first.azimuth);
        EXPECT_EQ(view.elevation, 0);
        // A finished first-view return also resets the elevation to 0 and the zoom to kFirstZoom.
        EXPECT_EQ(view.zoom, kFirstZoom);
    }
}

TEST(ViewMotion, ReturnToTheFirstZoomLeavesTheDirection) {
    PlainView view;
    view.azimuth = 1;
    view.zoom = 0.2;
    int frames = 0;
    while (!StepReturn(view, kReturnToFirstZoom, FirstView{}, TurnSpeedsForRate(60)).finished) ASSERT_LT(++frames, 1000);
    EXPECT_EQ(view.zoom, kFirstZoom);
    EXPECT_EQ(view.azimuth, 1);
    // kFirstZoom is the zoom where PlainView's field of view is 90° across.
    EXPECT_NEAR(Degrees(view.HorizontalFieldOfViewAt(view.zoom)), 90, 1e-9);
}

TEST(ViewMotion, AReturnEndsWhereTheViewRefusesToGoFurther) {
    // A view that clamps the elevation at 0.3 can never reach a first view at 0.
    class ClampedView : public PlainView {
    public:
        // Elevations below 0.3 are raised to 0.3, so the view stops moving before the target.
        double SetElevation(double e) override { return elevation = std::max(e, 0.3); }
    } view;
    view.elevation = 0.6;
    int frames = 0;
    while (!StepReturn(view, kReturnToFirstView, FirstView{}, TurnSpeedsForRate(30)).finished) ASSERT_LT(++frames, 1000);
    // The return still finished, at the clamp, instead of running to the frame cap.
    EXPECT_EQ(view.elevation, 0.3);
}

TEST(ViewMotion, FirstViewAndFullSphereOfARecord) {
    struct Case {
        double right, left, above, below;
        double middle;
        bool fullSphere;
    };
    const Case cases[] = {
        {0, 0, 1.5707963267948966, -1.5707963267948966, 0, true},
        {1.0, 2.0, 0.8, -0.8, 1.5, false},
        {6.0, 2.0, 1.6, -1.6, 4.0 + kPi - kTwoPi, false},  // the range passes azimuth 0
        {5.0, 1.0, 1.6, -1.6, 3.0 + kPi, false},
        {0, 0, 1.5, -1.6, 0, false},
    };
    // When right is greater than left, the range passes azimuth 0 and left counts as left + 2π.
    // For right 6 and left 2 the middle is (6 + 8.28) / 2 = 4 + π, wrapped down by 2π. For right 5
    // and left 1, 3 + π is already below 2π. Only the first case, with both poles at exactly ±π/2,
    // counts as a full sphere.
    for (const Case& c : cases) {
        PanoramaView record;
        record.dAngleRight = c.right;
        record.dAngleLeft = c.left;
        record.dAngleAbove = c.above;
        record.dAngleBelow = c.below;
        EXPECT_NEAR(MiddleAzimuth(record), c.middle, 1e-12);
        EXPECT_EQ(IsFullSphere(record), c.fullSphere);
    }
}

TEST(ViewMotion, DragDistancesRoundAwayFromZero) {
    struct Case {
        int value, divisor, expected;
    };
    // Any remainder pushes the result one step away from zero, so 5/4 gives 2 and -5/4 gives -2.
    // Exact quotients such as -8/4 = -2 stay as they are.
    const Case cases[] = {{0, 4, 0}, {1, 4, 1}, {-1, 4, -1}, {4, 4, 1}, {5, 4, 2}, {-5, 4, -2}, {-8, 4, -2}, {63, 64, 1}};
    for (const Case& c : cases) EXPECT_EQ(DivideAwayFromZero(c.value, c.divisor), c.expected) << c.value;
}

TEST(MotionNotices, StartsAndStopsComeInPairsAndFollowTheMask) {
    using namespace Player;
    // zoom and direction say what changed this frame. running says whether the motion goes on
    // after it. mask selects which kinds are reported.
    struct FrameInput {
        bool zoom, direction, running;
        int mask;
    };
    struct Case {
        const char* name;
        std::vector<FrameInput> frames;
        std::vector<unsigned> expected;
    };
    // In these masks, 2 enables the zoom notices and 1 the direction notices. Within a frame,
    // starts and changes come first, zoom before direction, then stops. A stop is posted only for
    // a motion whose start was posted while its bit was set.
    const Case cases[] = {
        {"a turn of three frames",
         {{false, true, true, 0xFFFF}, {false, true, true, 0xFFFF}, {false, true, false, 0xFFFF}},
         {kNotifyDirectionStarted, kNotifyDirectionChanged, kNotifyDirectionChanged, kNotifyDirectionChanged,
          kNotifyDirectionStopped}},
        {"one exact value: a whole pair in one frame",
         {{true, false, false, 0xFFFF}},
         {kNotifyZoomStarted, kNotifyZoomChanged, kNotifyZoomStopped}},
        {"zoom and direction together",
         {{true, true, true, 3}, {false, false, false, 3}},
         {kNotifyZoomStarted, kNotifyZoomChanged, kNotifyDirectionStarted, kNotifyDirectionChanged,
          kNotifyZoomStopped, kNotifyDirectionStopped}},
        {"no stop without a start", {{false, false, false, 0xFFFF}, {false, false, true, 0xFFFF}}, {}},
        {"direction bit clear", {{true, true, true, 2}, {false, false, false, 2}},
         {kNotifyZoomStarted, kNotifyZoomChanged, kNotifyZoomStopped}},
        {"bit cleared while moving: no stale stop later",
         {{false, true, true, 1}, {false, true, false, 0}, {false, false, false, 1}},
         {kNotifyDirectionStarted, kNotifyDirectionChanged}},
        {"bit set while moving: the start comes first",
         {{false, true, true, 0}, {false, true, true, 1}, {false, false, false, 1}},
         {kNotifyDirectionStarted, kNotifyDirectionChanged, kNotifyDirectionStopped}},
    };
    for (const Case& c : cases) {
        MotionNotices notices;
        std::vector<unsigned> posted;
        // Frame appends to posted, so the vector holds every frame's notices in order.
        for (const FrameInput& f : c.frames) notices.Frame(f.zoom, f.direction, f.running, f.mask, posted);
        EXPECT_EQ(posted, c.expected) << c.name;
    }
}
