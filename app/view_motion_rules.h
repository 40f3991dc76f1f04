// The arithmetic of the main view's motion, without threads or widgets: how a drag becomes speeds,
// how the wheel becomes zoom ticks, and how the motion thread paces its frames and scales its steps
// with the measured frame rate.
#pragma once

#include "adaptive_frame_pacing.h"
#include "perf_counter.h"

#include <cstdint>

namespace oskerra {

// Wheel ticks zoom at ±2 (the hold buttons turn at ±20 and zoom at ±1).
inline constexpr int kWheelZoomSpeed = 2;
inline constexpr int kWheelNotch = 120;
inline constexpr int kWheelTickMs = 125;

// Zooming a lens panorama out stops before the view shows more than 120° across.
inline constexpr double kWidestViewAngle = 2.0943951023931953;  // 2π/3

// A drag from the origin to the cursor: dx = origin x − cursor x, dy = origin y − cursor y (screen
// pixels). The horizontal speed is dx / 4 and the vertical dy / 2, both rounded away from zero, so
// that the smallest move already turns.
int DragHorizontalSpeed(int dx);
int DragVerticalSpeed(int dy);

// One wheel message: its delta in whole notches, truncated toward zero.
int WheelNotches(int delta);

// One wheel tick: positive pending steps zoom in (+2) and count down, negative ones zoom out (−2)
// and count up; with none left the zoom stops (0) and the tick timer should stop.
struct WheelTickStep {
    int zoomSpeed;
    bool keepTicking;
};
WheelTickStep TakeWheelTick(int& pendingSteps);

// An ordinary picture moves −0.4 source pixels per frame and unit of speed, truncated toward zero.
int PlainPictureShift(int speed);

// The pacing table, in counter ticks: lens panoramas draw a perspective view per frame, ordinary
// pictures only a scaled copy, so they get shorter periods and a smaller margin.
using MotionConstants = PacingConstants;
MotionConstants MotionConstantsFor(int lensType);

// Turn (radians per unit of speed) and zoom (relative change per unit of speed) per frame at `fps`:
// 2π·0.006 / fps and 1.05 / fps, so that motion per second does not depend on the frame rate.
double TurnStepAt(int fps);
double ZoomStepAt(int fps);

// The adaptive frame period with the steps of the measured rate.
class FramePacing : public AdaptiveFramePacing {
public:
    using AdaptiveFramePacing::AdaptiveFramePacing;
    double TurnStep() const { return TurnStepAt(Rate()); }
    double ZoomStep() const { return ZoomStepAt(Rate()); }
};

}  // namespace oskerra
