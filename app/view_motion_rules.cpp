/*
 * Pure functions that turn drags, wheel deltas and the frame rate into speeds, zoom ticks, pixel
 * shifts and per-frame steps.
 */
#include "view_motion_rules.h"

#include <algorithm>

namespace oskerra {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr std::int64_t Micros(std::int64_t us) { return kPerfCounterFrequency * us / 1'000'000; }
}  // namespace

// Adding 3 rounds positive values up and the shift rounds negatives down: dx = 1 gives 1, and dx =
// −5 gives −2.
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

// At 30 fps this is about 0.00126 rad per unit, so a hold speed of 20 turns about 0.75 rad per
// second.
double TurnStepAt(int fps) { return kTwoPi * 0.006 / std::max(fps, 1); }

double ZoomStepAt(int fps) { return 1.05 / std::max(fps, 1); }

}  // namespace oskerra
