// Frame pacing of the player's worker: the frame period adapts to how long frames take, within
// 60 and 3 frames per second, and the turning speeds follow the rate so that turning is as fast per
// second at any rate.
#pragma once

#include "perf_counter.h"

#include <cstdint>

class SyncEvent;

// Angle and zoom steps per turning unit and frame at `rate` frames per second.
struct TurnSpeeds {
    double angleStep;  // radians: 2π · 0.003 / rate
    double zoomStep;   // relative zoom change: 1.05 / rate
};
TurnSpeeds TurnSpeedsForRate(int rate);

class FramePacer {
public:
    static constexpr int kStartRate = 30;
    static constexpr int kFramesPerAdjustment = 4;
    // Added to the measured frame time so that the window thread keeps time to paint.
    static constexpr std::int64_t kHeadroom = kPerfCounterFrequency / 100;  // 10 ms
    static constexpr std::int64_t kShortestPeriod = kPerfCounterFrequency / 60;
    static constexpr std::int64_t kLongestPeriod = kPerfCounterFrequency / 3;

    // The period in counter ticks and the integer rate shown to the user.
    std::int64_t Period() const { return period_; }
    int Rate() const { return rate_; }
    TurnSpeeds Speeds() const { return TurnSpeedsForRate(rate_); }

    // Records how long a frame's work took (counter ticks). Every 4 frames, or at every frame while
    // the period sits at its lower bound, the period becomes the average of those frames plus the
    // headroom, bounded to [kShortestPeriod, kLongestPeriod].
    void RecordFrame(std::int64_t duration);

    // The end of one frame of the worker's loop, which started at `start` and worked for
    // `duration`: records it, moves the deadline on (NextFrameDeadline) and waits for it
    // (WaitForFrameEnd). False when `stop` was set.
    bool FinishFrame(std::int64_t start, std::int64_t duration, SyncEvent& stop);

private:
    std::int64_t period_ = kPerfCounterFrequency / kStartRate;
    int rate_ = kStartRate;
    std::int64_t durationSum_ = 0;
    int framesCounted_ = 0;
    std::int64_t deadline_ = 0;  // the end of the last frame; 0 before the first
};

// The end of the frame that started at `start`: one period after the end of the previous frame, so
// that a wait which overran (the thread woke late) is made up in the next one and the rate stays
// that of the period; one period after `start` when the previous end is not known (0) or lies
// more than a period back (the worker fell behind, and does not rush to catch up).
std::int64_t NextFrameDeadline(std::int64_t previousDeadline, std::int64_t start, std::int64_t period);

// Waits until the counter reaches `deadline`: in waits of at most 1 ms on `stop` while more than a
// hundredth of `period` is left, then by polling the counter. False when `stop` was set.
bool WaitForFrameEnd(SyncEvent& stop, std::int64_t deadline, std::int64_t period);
