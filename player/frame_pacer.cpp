/*
 * Paces the worker's frames. FinishFrame first feeds the frame time to RecordFrame, which adapts
 * period_ and rate_. It then moves deadline_ on through NextFrameDeadline and waits for it with
 * WaitForFrameEnd. period_, rate_, the duration sum and deadline_ are all kept across frames.
 */
#include "frame_pacer.h"

#include "sync_event.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kAngleUnitPerSecond = kTwoPi * 0.003;  // one turning unit: 1.08° per second
constexpr double kZoomUnitPerSecond = 1.05;
}  // namespace

TurnSpeeds TurnSpeedsForRate(int rate) {
    // A rate of zero or less is treated as 1. At 30 fps the angle step is 2π · 0.003 / 30 radians.
    const double f = rate > 0 ? rate : 1;
    return {kAngleUnitPerSecond / f, kZoomUnitPerSecond / f};
}

void FramePacer::RecordFrame(std::int64_t duration) {
    // Negative durations count as 0. framesCounted_ is raised before the division below, so it is
    // never zero there.
    durationSum_ += std::max<std::int64_t>(duration, 0);
    ++framesCounted_;
    if (framesCounted_ < kFramesPerAdjustment && period_ > kShortestPeriod) return;
    const std::int64_t average = durationSum_ / framesCounted_;
    // For example, an average of 20 ms gives a period of 30 ms and a rate of 33, since the
    // division truncates.
    period_ = std::clamp(average + kHeadroom, kShortestPeriod, kLongestPeriod);
    rate_ = static_cast<int>(kPerfCounterFrequency / period_);
    durationSum_ = 0;
    framesCounted_ = 0;
}

bool FramePacer::FinishFrame(std::int64_t start, std::int64_t duration, SyncEvent& stop) {
    RecordFrame(duration);
    deadline_ = NextFrameDeadline(deadline_, start, period_);
    return WaitForFrameEnd(stop, deadline_, period_);
}

std::int64_t NextFrameDeadline(std::int64_t previousDeadline, std::int64_t start, std::int64_t period) {
    // For example, with period 100 and a previous deadline of 1000, a start at 1030 gives 1100,
    // and a start at 1150 gives 1250.
    if (previousDeadline == 0 || start - previousDeadline >= period || start < previousDeadline - period)
        return start + period;
    return previousDeadline + period;
}

bool WaitForFrameEnd(SyncEvent& stop, std::int64_t deadline, std::int64_t period) {
    const std::int64_t pollingSpan = period / 100;
    constexpr std::int64_t kMillisecond = kPerfCounterFrequency / 1000;
    for (;;) {
        const std::int64_t left = deadline - PerfCounterNow();
        if (left <= pollingSpan) break;
        // The last wait is shortened so that it cannot run past the polling span.
        const std::int64_t wait = std::min(kMillisecond, left - pollingSpan);
        if (stop.WaitFor(std::chrono::nanoseconds(wait))) return false;
    }
    while (PerfCounterNow() < deadline) {
        if (stop.IsSet()) return false;
        std::this_thread::yield();
    }
    return !stop.IsSet();
}
