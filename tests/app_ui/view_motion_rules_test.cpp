// The main view's motion arithmetic: drags into speeds, wheel notches into ticks, and the pacing of
// the motion thread's frames.
#include "sync_event.h"
#include "view_motion_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace oskerra;

// Performance-counter ticks in one microsecond, so the cases can give periods in microseconds:
// 8888 * kMicro is 8.888 ms. The quotient is an integer, so it truncates if the frequency is not a
// whole number of megahertz.
constexpr std::int64_t kMicro = kPerfCounterFrequency / 1'000'000;

TEST(ViewMotionRules, ADragTurnsByAQuarterAcrossAndAHalfUpRoundedAwayFromZero) {
    // dx and dy are origin − cursor: a cursor left of the origin turns left (positive).
    struct Case {
        int delta;
        int horizontal;
        int vertical;
    };
    // Each row is {delta, horizontal, vertical}: the horizontal speed is delta / 4 and the
    // vertical is delta / 2, both rounded away from zero, so any nonzero drag moves. 5 gives 1.25
    // → 2 and 2.5 → 3, −9 gives −2.25 → −3 and −4.5 → −5, and only 0 stays still.
    const Case cases[] = {
        {1, 1, 1},   {-1, -1, -1}, {0, 0, 0},    {4, 1, 2},   {5, 2, 3},
        {-5, -2, -3}, {8, 2, 4},   {-8, -2, -4}, {-9, -3, -5}, {3, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        EXPECT_EQ(DragHorizontalSpeed(c.delta), c.horizontal);
        EXPECT_EQ(DragVerticalSpeed(c.delta), c.vertical);
    }
}

TEST(ViewMotionRules, WheelDeltasCountWholeNotchesAndTicksCountThemBackToZero) {
    struct NotchCase {
        int delta;
        int notches;
    };
    // A notch is 120 units, counted whole and truncated toward zero: 250 is 2.08 → 2, −370 is
    // −3.08 → −3, and 119 or −119 is no notch at all.
    for (const NotchCase& c : {NotchCase{120, 1}, {240, 2}, {-120, -1}, {119, 0}, {-119, 0}, {250, 2}, {-370, -3}}) {
        SCOPED_TRACE(c.delta);
        EXPECT_EQ(WheelNotches(c.delta), c.notches);
    }
    struct TickCase {
        int pending;
        int speed;
        bool keep;
        int left;
    };
    // Each tick takes one notch from pending toward zero and zooms at speed 2 with the sign of
    // what was pending. keepTicking is true whenever a notch was taken, even the last one (1 → 0),
    // and false only once nothing is left, so the ticking ends on the tick after the last notch.
    for (const TickCase& c : {TickCase{2, 2, true, 1}, {1, 2, true, 0}, {0, 0, false, 0}, {-1, -2, true, 0},
                              {-3, -2, true, -2}}) {
        SCOPED_TRACE(c.pending);
        int pending = c.pending;
        const WheelTickStep tick = TakeWheelTick(pending);
        EXPECT_EQ(tick.zoomSpeed, c.speed);
        EXPECT_EQ(tick.keepTicking, c.keep);
        EXPECT_EQ(pending, c.left);
    }
}

TEST(ViewMotionRules, AnOrdinaryPictureShiftsAgainstTheSpeedTruncatedTowardZero) {
    struct Case {
        int speed;
        int shift;
    };
    // The cases fit a shift of −speed × 2 / 5 truncated toward zero: 7 gives −2.8 → −2, 20 gives
    // −8, and speeds 1 and 2 shift nothing.
    for (const Case& c : {Case{1, 0}, {2, 0}, {3, -1}, {20, -8}, {-20, 8}, {-3, 1}, {7, -2}}) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(PlainPictureShift(c.speed), c.shift);
    }
}

TEST(ViewMotionRules, EachKindOfPictureHasItsOwnPacingConstants) {
    struct Case {
        int lensType;
        std::int64_t start, shortest, longest, margin;
    };
    // Type 0 starts at 1/60 s, may shorten to 8.888 ms and has a 5 ms margin. Types 1 and 3 start
    // at 1/30 s, go no shorter than 16.666 ms and no longer than 333.333 ms, and have a 10 ms
    // margin.
    const Case cases[] = {
        {0, kPerfCounterFrequency / 60, 8888 * kMicro, 166666 * kMicro, 5000 * kMicro},
        {1, kPerfCounterFrequency / 30, 16666 * kMicro, 333333 * kMicro, 10000 * kMicro},
        {3, kPerfCounterFrequency / 30, 16666 * kMicro, 333333 * kMicro, 10000 * kMicro},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lensType);
        const MotionConstants k = MotionConstantsFor(c.lensType);
        EXPECT_EQ(k.startPeriod, c.start);
        EXPECT_EQ(k.shortestPeriod, c.shortest);
        EXPECT_EQ(k.longestPeriod, c.longest);
        EXPECT_EQ(k.margin, c.margin);
        // Both start at 30 fps whatever their first period.
        FramePacing pacing(k);
        EXPECT_EQ(pacing.Period(), c.start);
        EXPECT_EQ(pacing.Rate(), 30);
    }
}

TEST(ViewMotionRules, ThePeriodFollowsTheAverageWorkPlusTheMarginEveryFourthFrame) {
    const MotionConstants lens = MotionConstantsFor(2);
    struct Case {
        const char* what;
        std::int64_t work[4];
        std::int64_t period;
        bool atShortest;
    };
    // The new period is the mean of the four recorded work times plus the margin, clamped to the
    // lens's range. (20 + 40 + 30 + 30) / 4 = 30 ms, plus 10 gives 40 ms and a rate of 25. 1 ms +
    // 10 falls below 16.666 ms and is raised to it, while 6.666 + 10 lands on it exactly, which
    // AtShortest does not count.
    const Case cases[] = {
        {"average 30 ms + 10 ms", {20'000 * kMicro, 40'000 * kMicro, 30'000 * kMicro, 30'000 * kMicro}, 40'000 * kMicro, false},
        {"below the shortest", {1'000 * kMicro, 1'000 * kMicro, 1'000 * kMicro, 1'000 * kMicro}, 16'666 * kMicro, true},
        {"above the longest", {900'000 * kMicro, 900'000 * kMicro, 900'000 * kMicro, 900'000 * kMicro}, 333'333 * kMicro, false},
        // Exactly at the shortest period is not below it.
        {"exactly the shortest", {6'666 * kMicro, 6'666 * kMicro, 6'666 * kMicro, 6'666 * kMicro}, 16'666 * kMicro, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramePacing pacing(lens);
        for (int i = 0; i < 3; ++i) pacing.RecordWork(c.work[i]);
        EXPECT_EQ(pacing.Period(), lens.startPeriod);  // three frames change nothing
        EXPECT_EQ(pacing.Rate(), 30);
        pacing.RecordWork(c.work[3]);
        EXPECT_EQ(pacing.Period(), c.period);
        EXPECT_EQ(pacing.AtShortest(), c.atShortest);
        // Rate is the counter frequency over the period, truncated, and both steps are per-second
        // amounts divided by that rate.
        EXPECT_EQ(pacing.Rate(), static_cast<int>(kPerfCounterFrequency / c.period));
        EXPECT_DOUBLE_EQ(pacing.TurnStep(), 2 * M_PI * 0.006 / pacing.Rate());
        EXPECT_DOUBLE_EQ(pacing.ZoomStep(), 1.05 / pacing.Rate());
    }
}

TEST(ViewMotionRules, AtTheShortestPeriodEveryFrameAdjustsIt) {
    FramePacing pacing(MotionConstantsFor(0));
    // Four 0.1 ms frames plus the 5 ms margin give 5.1 ms, under type 0's 8.888 ms shortest, so
    // the period is clamped there and the rate is 1 000 000 / 8888 = 112.5, truncated to 112.
    for (int i = 0; i < 4; ++i) pacing.RecordWork(100 * kMicro);
    ASSERT_TRUE(pacing.AtShortest());
    EXPECT_EQ(pacing.Rate(), static_cast<int>(kPerfCounterFrequency / (8888 * kMicro)));  // 112
    // One slow frame is enough to move off the shortest period.
    pacing.RecordWork(50'000 * kMicro);
    EXPECT_FALSE(pacing.AtShortest());
    // At the shortest period a single frame decides, with no averaging: 50 ms of work plus the 5
    // ms margin. The rate 1000 / 55 = 18.18 truncates to 18.
    EXPECT_EQ(pacing.Period(), 55'000 * kMicro);
    EXPECT_EQ(pacing.Rate(), 18);
    // Away from it, a single fast frame waits for three more.
    pacing.RecordWork(100 * kMicro);
    EXPECT_EQ(pacing.Period(), 55'000 * kMicro);
}

TEST(ViewMotionRules, TheStepsScaleWithTheFrameRateSoMotionPerSecondStaysTheSame) {
    for (int fps : {1, 3, 30, 60, 112}) {
        SCOPED_TRACE(fps);
        // The turn step is 2π × 0.006 radians per second per unit of speed, spread over fps
        // frames, so speed 20 turns 0.24π rad a second at any rate.
        EXPECT_NEAR(TurnStepAt(fps) * fps * 20, 2 * M_PI * 0.006 * 20, 1e-12);  // ≈ 43.2° a second at speed 20
        EXPECT_NEAR(ZoomStepAt(fps) * fps, 1.05, 1e-12);
    }
    // 1.05 / 30 = 0.035 per frame at 30 fps.
    EXPECT_NEAR(ZoomStepAt(30), 0.035, 1e-12);
}

TEST(ViewMotionRules, TheFrameWaitEndsAtItsTargetOrAtOnceWhenStopped) {
    // A manual-reset event stays set after Set, and the last call relies on that to find the wait
    // already stopped.
    SyncEvent stop(SyncEvent::ResetMode::kManual);
    const std::int64_t period = 20'000 * kMicro;
    const std::int64_t target = PerfCounterNow() + period;
    // True means the target was reached; false means stop ended the wait.
    EXPECT_TRUE(WaitForFramePeriodEnd(stop, target, period));
    EXPECT_GE(PerfCounterNow(), target);
    // A target in the past does not wait at all.
    EXPECT_TRUE(WaitForFramePeriodEnd(stop, PerfCounterNow() - period, period));

    // A stop set during a long wait ends it long before its target.
    const std::int64_t far = PerfCounterNow() + 60 * kPerfCounterFrequency;
    // The stop arrives from another thread about 20 ms into a 60 s wait.
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.Set();
    });
    EXPECT_FALSE(WaitForFramePeriodEnd(stop, far, 60 * kPerfCounterFrequency));
    stopper.join();
    // Checks that the wait returned well before its 60 s target, not merely that it returned
    // false.
    EXPECT_LT(PerfCounterNow(), far);
    // Already stopped: false even in the polling span.
    EXPECT_FALSE(WaitForFramePeriodEnd(stop, PerfCounterNow() + 1000 * kMicro, 1000 * kMicro * 100));
}

}  // namespace
