// The arithmetic of the paper preview's motion thread: the frame pacing with its own constants,
// the turn and zoom steps at the measured rate, and one frame of motion of the live view, for
// panoramas (direction and zoom of the view renderer, zoom kept between 30° and 130° of view) and
// for ordinary pictures (the shown window moved and magnified).
#pragma once

#include "snapshot_job.h"

#include "adaptive_frame_pacing.h"
#include "perf_counter.h"

#include <cstdint>

namespace snapshot {

// Frame pacing with the preview's one set of constants: from 30 frames per second, within 60 and
// 3, the measured work plus a 10 ms margin.
inline constexpr PacingConstants kPreviewPacing{
    kPerfCounterFrequency / 30, kPerfCounterFrequency * 16666 / 1000000, kPerfCounterFrequency * 333333 / 1000000,
    kPerfCounterFrequency * 10000 / 1000000};
class PreviewPacer : public AdaptiveFramePacing {
public:
    PreviewPacer() : AdaptiveFramePacing(kPreviewPacing) {}
};

// Radians turned per frame at speed 1 and `rate` frames per second: 2π × 0.003 / rate.
double TurnStepForRate(int rate);
// Relative zoom change per frame at speed 1: 1.05 / rate (0.035 at the start).
double ZoomStepForRate(int rate);

inline constexpr double kWidestPreviewView = 2.2689280275926285;    // 130°
inline constexpr double kNarrowestPreviewView = 0.5235987755982989;  // 30°

// The zoom that gives a field of view `limit` on a renderer whose zoom 1 shows `baseFieldOfView`:
// tan(baseFieldOfView / 2) / tan(limit / 2).
double ZoomForFieldOfView(double baseFieldOfView, double limit);

// The speeds the preview keeps: a one-shot step used once on the next frame, and continuous
// speeds used on every frame until changed. Positive horizontal turns left, vertical up, zoom in.
struct MotionSpeeds {
    int oneShotHorizontal = 0, oneShotVertical = 0, oneShotZoom = 0;
    int horizontal = 0, vertical = 0, zoom = 0;
};

// What one frame did.
struct MotionStep {
    bool changed = false;         // the view moved: render and paint it
    bool stopWheelTimer = false;  // tell the dialog to stop its wheel timer
};

// One frame of motion of the job's live view at `rate` frames per second. The one-shot value is
// used (and cleared) when it is non-zero, else the continuous speed. Nothing moves in wide view.
// The caller holds the job's mutex.
MotionStep StepLiveView(SnapshotJob& job, MotionSpeeds& speeds, int rate);

// The zoom a wanted value becomes on a renderer whose zoom 1 shows `baseFieldOfView` across:
// limited to the zooms giving 130° and 30°, with "stop the wheel timer" when a limit was hit.
struct ZoomChoice {
    double zoom = 1.0;
    bool limited = false;
};
ZoomChoice ChoosePreviewZoom(double wanted, double baseFieldOfView);

}  // namespace snapshot
