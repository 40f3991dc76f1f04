// The frame pacing of the motion threads of the main view and of the snapshot preview: the period
// adapts to how long frames take plus a margin, within bounds, and the frame rate follows it; the
// wait for the end of a frame sleeps in 1 ms slices and polls the last hundredth of the period, for
// an even rate. Times are performance-counter ticks (perf_counter.h).
#pragma once

#include <cstdint>

class SyncEvent;

struct PacingConstants {
    std::int64_t startPeriod;
    std::int64_t shortestPeriod;
    std::int64_t longestPeriod;
    std::int64_t margin;  // added to the measured work so that the window thread has time to paint
};

class AdaptiveFramePacing {
public:
    static constexpr int kStartRate = 30;  // whatever the start period: the steps start at 30 fps
    static constexpr int kFramesPerAdjustment = 4;

    explicit AdaptiveFramePacing(const PacingConstants& constants);

    // Records one frame's work. After every fourth frame, or after every frame while the period
    // sits at its shortest, the period becomes the average work plus the margin, kept within the
    // bounds, and the rate becomes counter frequency / period.
    void RecordWork(std::int64_t workTicks);

    std::int64_t Period() const { return period_; }
    int Rate() const { return rate_; }
    bool AtShortest() const { return atShortest_; }

private:
    PacingConstants constants_;
    std::int64_t period_;
    int rate_ = kStartRate;
    std::int64_t workSum_ = 0;
    int frames_ = 0;
    bool atShortest_ = false;
};

// Waits until the counter reaches `target`: in 1 ms waits on `stop` while the counter is before
// target − period / 100, then by polling `stop`. False as soon as `stop` is seen set.
bool WaitForFramePeriodEnd(SyncEvent& stop, std::int64_t target, std::int64_t period);
