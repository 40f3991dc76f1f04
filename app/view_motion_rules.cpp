#include "view_motion_rules.h"

#include "sync_event.h"

#include <algorithm>
#include <thread>

namespace oskerra {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr std::int64_t Micros(std::int64_t us) { return kPerfCounterFrequency * us / 1'000'000; }
}  // namespace

int DragHorizontalSpeed(int dx) { return dx > 0 ? (dx + 3) >> 2 : dx >> 2; }

int DragVerticalSpeed(int dy) { return dy > 0 ? (dy + 1) >> 1 : dy >> 1; }

int WheelNotches(int delta) { return delta / kWheelNotch; }

WheelTickStep TakeWheelTick(int& pendingSteps) {
    if (pendingSteps > 0) {
        --pendingSteps;
        return {kWheelZoomSpeed, true};
    }
    if (pendingSteps < 0) {
        ++pendingSteps;
        return {-kWheelZoomSpeed, true};
    }
    return {0, false};
}

int PlainPictureShift(int speed) { return static_cast<int>(-0.4 * speed); }

MotionConstants MotionConstantsFor(int lensType) {
    if (lensType == 0) return {kPerfCounterFrequency / 60, Micros(8888), Micros(166666), Micros(5000)};
    return {kPerfCounterFrequency / 30, Micros(16666), Micros(333333), Micros(10000)};
}

double TurnStepAt(int fps) { return kTwoPi * 0.006 / std::max(fps, 1); }

double ZoomStepAt(int fps) { return 1.05 / std::max(fps, 1); }

FramePacing::FramePacing(const MotionConstants& constants) : constants_(constants), period_(constants.startPeriod) {}

void FramePacing::RecordWork(std::int64_t workTicks) {
    workSum_ += std::max<std::int64_t>(workTicks, 0);
    ++frames_;
    if (frames_ < kFramesPerAdjustment && !atShortest_) return;
    std::int64_t period = workSum_ / frames_ + constants_.margin;
    if (period < constants_.shortestPeriod) {
        period = constants_.shortestPeriod;
        atShortest_ = true;
    } else {
        atShortest_ = false;
        period = std::min(period, constants_.longestPeriod);
    }
    period_ = period;
    fps_ = static_cast<int>(kPerfCounterFrequency / period_);
    workSum_ = 0;
    frames_ = 0;
}

bool WaitForViewFrameEnd(SyncEvent& stop, std::int64_t target, std::int64_t period) {
    const std::int64_t sleepUntil = target - period / 100;
    while (PerfCounterNow() < sleepUntil)
        if (stop.Wait(1)) return false;
    while (PerfCounterNow() < target) {
        if (stop.IsSet()) return false;
        std::this_thread::yield();
    }
    return !stop.IsSet();
}

}  // namespace oskerra
