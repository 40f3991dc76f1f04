/*
 * Advances the preview's view by one step from the current motion speeds. StepLiveView takes each
 * speed, preferring a pending one-shot value, which it clears. It applies the speeds either to the
 * ordinary picture's window, which is written back into the job, or to the live panorama renderer,
 * which is redrawn when something moved. Step sizes shrink as the rate grows. Panorama zoom is
 * kept between the widest and narrowest preview fields by ChoosePreviewZoom.
 */
#include "preview_motion.h"

#include "view/view_renderer.h"

#include "plain_window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace snapshot {

// Spreads 0.003 of a full turn over `rate` steps, with a rate below 1 counted as 1. At rate 30,
// one unit of speed turns about 0.000628 radians per step.
double TurnStepForRate(int rate) { return 2 * std::numbers::pi * 0.003 / std::max(rate, 1); }

double ZoomStepForRate(int rate) { return 1.05 / std::max(rate, 1); }

// Inverts field = 2 atan(tan(base / 2) / zoom), giving the zoom at which the horizontal field
// equals `limit`.
double ZoomForFieldOfView(double baseFieldOfView, double limit) {
    return std::tan(baseFieldOfView / 2) / std::tan(limit / 2);
}

ZoomChoice ChoosePreviewZoom(double wanted, double baseFieldOfView) {
    // A zero, negative or undefined zoom would show more than any field: it is the widest one.
    if (!(wanted > 0) || !std::isfinite(wanted)) return {ZoomForFieldOfView(baseFieldOfView, kWidestPreviewView), true};
    // Computes the field the wanted zoom would show. Outside the allowed range, the zoom for the
    // nearer limit is used instead, and `limited` is set.
    const double field = 2 * std::atan(std::tan(baseFieldOfView / 2) / wanted);
    if (field > kWidestPreviewView) return {ZoomForFieldOfView(baseFieldOfView, kWidestPreviewView), true};
    if (field < kNarrowestPreviewView) return {ZoomForFieldOfView(baseFieldOfView, kNarrowestPreviewView), true};
    return {wanted, false};
}

namespace {

// The one-shot value when there is one (it is used up), else the continuous speed.
int TakeSpeed(int& oneShot, int continuous) {
    // A one-shot value is used once and reset to 0, so it acts on a single step only.
    if (oneShot != 0) return std::exchange(oneShot, 0);
    return continuous;
}

MotionStep StepPlainPicture(SnapshotJob& job, int horizontal, int vertical, int zoom, double zoomStep) {
    MotionStep step;
    const Bitmap24* source = job.plainPicture.get();
    if (source == nullptr) return step;
    const int sw = source->Width(), sh = source->Height();
    PlainWindow window{job.plainWidth, job.plainHeight, job.plainLeft, job.plainTop};
    const PlainWindow before = window;
    // Applied with the opposite sign to the panorama's azimuth and elevation steps.
    if (horizontal != 0) PanPlainWindow(window, -horizontal, sw);
    if (vertical != 0) ScrollPlainWindow(window, -vertical, sh);
    if (zoom != 0) {
        // The current magnification is multiplied by 1 + zoom × step. The setter may limit it, and
        // the value actually applied is stored in the job.
        const double wanted = GetPlainWindowMagnification(window, sw, sh) * (1 + zoom * zoomStep);
        const double applied = SetPlainWindowMagnification(window, wanted, sw, sh);
        step.stopWheelTimer = applied == wanted;
        job.plainMagnification = applied;
    }
    step.changed = window.x != before.x || window.y != before.y || window.width != before.width ||
                   window.height != before.height;
    job.plainLeft = window.x;
    job.plainTop = window.y;
    job.plainWidth = window.width;
    job.plainHeight = window.height;
    return step;
}

MotionStep StepPanorama(ViewRenderer& view, int horizontal, int vertical, int zoom, int rate) {
    MotionStep step;
    const double azimuth = view.GetAzimuth(), elevation = view.GetElevation(), oldZoom = view.GetZoom();
    const double turn = TurnStepForRate(rate);
    if (horizontal != 0) view.SetAzimuth(azimuth + horizontal * turn);
    if (vertical != 0) view.SetElevation(elevation + vertical * turn);
    if (zoom != 0) {
        const ZoomChoice choice =
            ChoosePreviewZoom(oldZoom * (1 + zoom * ZoomStepForRate(rate)), view.HorizontalFieldOfViewAt(1.0));
        view.SetZoom(choice.zoom);
        step.stopWheelTimer = choice.limited;
    }
    step.changed = view.GetAzimuth() != azimuth || view.GetElevation() != elevation || view.GetZoom() != oldZoom;
    // Redraws only after a real change, so a step that is held at a limit costs no render.
    if (step.changed) view.Draw(1);
    return step;
}

}  // namespace

MotionStep StepLiveView(SnapshotJob& job, MotionSpeeds& speeds, int rate) {
    // A wide strip without an ordinary picture has no view to move.
    if (job.layout.wideView && !job.plainPictureJob) return {};
    // All three speeds are taken before the zero test, so pending one-shot values are cleared
    // together.
    const int horizontal = TakeSpeed(speeds.oneShotHorizontal, speeds.horizontal);
    const int vertical = TakeSpeed(speeds.oneShotVertical, speeds.vertical);
    const int zoom = TakeSpeed(speeds.oneShotZoom, speeds.zoom);
    if (horizontal == 0 && vertical == 0 && zoom == 0) return {};
    if (job.plainPictureJob) return StepPlainPicture(job, horizontal, vertical, zoom, ZoomStepForRate(rate));
    if (!job.liveView) return {};
    return StepPanorama(*job.liveView, horizontal, vertical, zoom, rate);
}

}  // namespace snapshot
