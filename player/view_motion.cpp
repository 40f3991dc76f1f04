/*
 * Steps a ViewControl one frame at a time. Free turning adds multiples of the angle step and
 * multiplies the zoom. Returns move the zoom, azimuth and elevation towards their targets, each
 * stopping exactly on its target or where the setter's returned value shows the view moves no
 * further, so a clamping view also ends a return.
 */
#include "view_motion.h"

#include "record/panorama_view.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// Return speeds in turning units per frame step.
constexpr double kReturnAzimuthUnits = 80;
constexpr double kReturnElevationUnits = 40;
}  // namespace

const double kFirstZoom = FirstViewZoom();
const double kWidestFieldOfView = kTwoPi / 3;

bool ApplyTurning(ViewControl& view, int horizontal, int vertical, int zoom, const TurnSpeeds& speeds) {
    bool changed = false;
    if (horizontal != 0) {
        view.SetAzimuth(view.Azimuth() + horizontal * speeds.angleStep);
        changed = true;
    }
    if (vertical != 0) {
        view.SetElevation(view.Elevation() + vertical * speeds.angleStep);
        changed = true;
    }
    if (zoom != 0) {
        const double candidate = view.Zoom() * (1 + zoom * speeds.zoomStep);
        // A fast drag at a low rate can ask for a factor at or below zero; that is no zoom at all.
        if (candidate > 0 && view.HorizontalFieldOfViewAt(candidate) <= kWidestFieldOfView) {
            view.SetZoom(candidate);
            changed = true;
        }
    }
    return changed;
}

double ShortestTurn(double from, double to) {
    // fmod keeps the sign of to − from and lies in (−2π, 2π); the two corrections fold it into
    // (−π, π]. For example, from 0.1 to 6.2 gives d = 6.1 > π, so the turn is 6.1 − 2π ≈ −0.18.
    double d = std::fmod(to - from, kTwoPi);
    if (d > kPi) d -= kTwoPi;
    if (d <= -kPi) d += kTwoPi;
    return d;
}

namespace {

// Moves the zoom one step towards `target`; true when it is there (or cannot get closer).
bool StepZoom(ViewControl& view, double target, double zoomStep, bool& changed) {
    const double zoom = view.Zoom();
    if (zoom == target) return true;
    double next = zoom < target ? zoom * (1 + zoomStep) : zoom * (1 - zoomStep);
    // An overshoot lands exactly on the target: zoom 0.9, target 1 and step 0.2 give 1.08, which
    // is replaced by 1. A product that is not positive, or is NaN, also jumps straight to the
    // target.
    if ((zoom < target && next >= target) || (zoom > target && next <= target) || !(next > 0)) next = target;
    const double set = view.SetZoom(next);
    if (set == zoom) return true;  // the view refuses to move that way
    changed = true;
    return set == target;
}

bool StepAzimuth(ViewControl& view, double target, double step, bool& changed) {
    const double azimuth = view.Azimuth();
    const double turn = ShortestTurn(azimuth, target);
    if (turn == 0) return true;
    const double next = std::fabs(turn) <= step ? target : azimuth + (turn > 0 ? step : -step);
    const double set = view.SetAzimuth(next);
    if (set == azimuth) return true;
    changed = true;
    // Arrival is checked through ShortestTurn with a tiny tolerance, so an azimuth one full turn
    // from the target, or off by rounding in fmod, still counts as there.
    return std::fabs(ShortestTurn(set, target)) < 1e-12;
}

bool StepElevation(ViewControl& view, double target, double step, bool& changed) {
    const double elevation = view.Elevation();
    const double difference = target - elevation;
    if (difference == 0) return true;
    const double next = std::fabs(difference) <= step ? target : elevation + (difference > 0 ? step : -step);
    const double set = view.SetElevation(next);
    if (set == elevation) return true;
    changed = true;
    return set == target;
}

}  // namespace

// All three values step in the same frame and share result.changed, and the return finishes only
// when each of them is done. Any other request finishes at once without touching the view.
ReturnStep StepReturn(ViewControl& view, int request, const FirstView& first, const TurnSpeeds& speeds) {
    ReturnStep result;
    if (request == kReturnToFirstZoom) {
        result.finished = StepZoom(view, kFirstZoom, speeds.zoomStep, result.changed);
    } else if (request == kReturnToFirstView) {
        const bool zoomDone = StepZoom(view, kFirstZoom, speeds.zoomStep, result.changed);
        const bool azimuthDone = StepAzimuth(view, first.azimuth, kReturnAzimuthUnits * speeds.angleStep, result.changed);
        const bool elevationDone =
            StepElevation(view, first.elevation, kReturnElevationUnits * speeds.angleStep, result.changed);
        result.finished = zoomDone && azimuthDone && elevationDone;
    } else {
        result.finished = true;
    }
    return result;
}

int DivideAwayFromZero(int value, int divisor) {
    if (divisor == 0) return 0;
    const int quotient = value / divisor;
    // Integer division truncates towards zero, so an inexact quotient moves one further out in its
    // own sign: 7/2 goes from 3 to 4, −7/2 from −3 to −4, while 6/2 stays 3.
    return quotient * divisor == value ? quotient : quotient + ((value < 0) == (divisor < 0) ? 1 : -1);
}
