/*
 * Turns measured frame work into a period and a rate, and waits out each frame while watching a
 * stop event. RecordWork keeps a running sum that each adjustment clears. The wait is separate and
 * takes its period from the caller.
 */
#include "adaptive_frame_pacing.h"

#include "perf_counter.h"
#include "sync_event.h"

#include <algorithm>
#include <thread>

AdaptiveFramePacing::AdaptiveFramePacing(const PacingConstants& constants)
    : constants_(constants), period_(constants.startPeriod) {}

void AdaptiveFramePacing::RecordWork(std::int64_t workTicks) {
    workSum_ += std::max<std::int64_t>(workTicks, 0);
    ++frames_;
    if (frames_ < kFramesPerAdjustment && !atShortest_) return;
    // With work of 10, 12, 14 and 16 ms and a 2 ms margin, the period is 52 / 4 + 2 = 15 ms and
    // the rate is 66.
    std::int64_t period = workSum_ / frames_ + constants_.margin;
    if (period < constants_.shortestPeriod) {
        period = constants_.shortestPeriod;
        atShortest_ = true;
    } else {
        atShortest_ = false;
        period = std::min(period, constants_.longestPeriod);
    }
    period_ = period;
    rate_ = static_cast<int>(kPerfCounterFrequency / period_);
    workSum_ = 0;
    frames_ = 0;
}

bool WaitForFramePeriodEnd(SyncEvent& stop, std::int64_t target, std::int64_t period) {
    const std::int64_t sleepUntil = target - period / 100;
    while (PerfCounterNow() < sleepUntil)
        if (stop.Wait(1)) return false;
    while (PerfCounterNow() < target) {
        if (stop.IsSet()) return false;
        std::this_thread::yield();
    }
    return !stop.IsSet();
}
