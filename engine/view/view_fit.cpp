// The exact fit: what the picture really holds, tested along the drawn rectangle's outline, and the
// view moved inwards until it shows nothing else.
//
// The limits of view_limits.cpp keep the view centre inside rules made for the view's middle lines;
// a fisheye's circle, the photograph's edges that cut it (lens shading) and a picture's edge above or
// below the horizon are curves in the view, and the view's corners can pass them. Here a direction
// is tested against the picture itself: its position must lie on the picture's pixels (the last
// column and row are at pw − 1 and ph − 1, a converter writes nothing at the far edge's angle), and,
// for a fisheye, its point on the photograph must lie inside the circle and inside the photograph's
// edges. The set of such directions is bounded by curves that all reach the poles or the back of the
// sphere, which no view contains, so a view whose outline passes the test (and that does not contain
// a pole) shows nothing black.
#include "view/view_renderer.h"

#include "record/panorama.h"
#include "view/view_math.h"

#include <algorithm>
#include <cmath>

using namespace view_math;

namespace {

// Positions closer than this to the first or last column or row (in pixels) count as outside: the
// grid's interpolation may stray that far from the exact projection the test uses.
constexpr double kEdgeMargin = 0.5;
// A fisheye's circle and photograph edges keep this many picture rows of room: the converter reads
// the photograph bilinearly, and its last pixel lies up to one photograph pixel inside the edge.
constexpr double kPhotographMargin = 2.0;
// Outline points every this many view pixels (and the corners).
constexpr int kOutlineStep = 16;
// Bisection steps: a view offset of π is then found to 3·10^-6 rad, far below a pixel.
constexpr int kSearchSteps = 20;

}  // namespace

void ViewRenderer::UpdateExactFit() {
    exactFit_ = false;
    if (panorama_ == nullptr || pictureWidth_ <= 0 || pictureHeight_ <= 0) return;
    const PanoramaView& r = record_;
    double lower = r.dAngleBelow, upper = r.dAngleAbove;
    if (useVisibleAngles_) {
        lower = std::max(lower, r.dVisibleAngleBelow);
        upper = std::min(upper, r.dVisibleAngleAbove);
    }
    if (lensShading_) {
        lower = std::max(lower, shadeBelow_);
        upper = std::min(upper, shadeAbove_);
    }
    exactFit_ = (!fullCircle_ && r.dRadiusAngle > 0) || lensShading_ || lower > 0 || upper < 0;
    if (!exactFit_) return;
    // The middle of what may be shown: a view fits there first, and is moved towards it.
    double right = r.dAngleRight, left = r.dAngleLeft;
    if (lensShading_) {
        right = shadeRight_;
        left = shadeLeft_;
    } else if (useVisibleAngles_ && (r.dVisibleAngleLeft != 0 || r.dVisibleAngleRight != 0)) {
        right = r.dVisibleAngleRight;
        left = r.dVisibleAngleLeft;
    }
    double range = Mod2Pi(left - right);
    if (range == 0) range = kTwoPi;
    fitAzimuth_ = Mod2Pi(right + range / 2);
    fitElevation_ = std::clamp((lower + upper) / 2, -kHalfPi, kHalfPi);
}

bool ViewRenderer::DirectionInPicture(double azimuth, double elevation) const {
    const PanoramaView& r = record_;
    const double rows = pictureHeight_, columns = pictureWidth_;
    const double v = (elevation - r.dAngleBelow) * rows / verticalSpan_;
    if (!(v >= kEdgeMargin && v <= rows - 1 - kEdgeMargin)) return false;
    if (!fullCircle_) {
        const double u = Mod2Pi(r.dAngleLeft - azimuth) * columns / horizontalSpan_;
        if (!(u >= kEdgeMargin && u <= columns - 1 - kEdgeMargin)) return false;
    }
    if (useVisibleAngles_) {
        if (elevation < r.dVisibleAngleBelow || elevation > r.dVisibleAngleAbove) return false;
        if (r.dVisibleAngleLeft != 0 || r.dVisibleAngleRight != 0) {
            const double range = Mod2Pi(r.dVisibleAngleLeft - r.dVisibleAngleRight);
            if (range > 0 && Mod2Pi(azimuth - r.dVisibleAngleRight) > range) return false;
        }
    }
    const double radius = r.dRadiusAngle;
    if (fullCircle_ || !(radius > 0)) return true;
    // A fisheye: the lens axis lies in the middle of the picture's range, at the horizon.
    const double row = verticalSpan_ / rows;  // one picture row, in radians
    const double alpha = std::remainder(azimuth - Mod2Pi(r.dAngleRight + horizontalSpan_ / 2), kTwoPi);
    const double ce = std::cos(elevation), se = std::sin(elevation);
    const double theta = std::acos(std::clamp(ce * std::cos(alpha), -1.0, 1.0));
    if (theta > radius - kPhotographMargin * row) return false;
    if (!lensShading_) return true;
    // The point on the photograph, in rim radii: x towards the photograph's left (the panorama's
    // left), y up. The curve gives the image radius of the angle θ from the axis.
    const double sinTheta = std::sin(theta);
    if (sinTheta < 1e-12) return true;  // the axis itself
    const double m = shadeCurve_.Evaluate(theta / radius) / sinTheta;
    const double x = m * ce * std::sin(alpha), y = m * se;
    const double room = kPhotographMargin * row / radius;
    if (r.dShadeRatioLeft != 0 && x > 1 - r.dShadeRatioLeft - room) return false;
    if (r.dShadeRatioRight != 0 && -x > 1 - r.dShadeRatioRight - room) return false;
    if (r.dShadeRatioAbove != 0 && y > 1 - r.dShadeRatioAbove - room) return false;
    if (r.dShadeRatioBelow != 0 && -y > 1 - r.dShadeRatioBelow - room) return false;
    return true;
}

bool ViewRenderer::ShowsOnlyPictureAt(double azimuth, double elevation, double focal) const {
    if (panorama_ == nullptr) return false;
    const double sinPhi = std::sin(elevation), cosPhi = std::cos(elevation);
    // Past a pole the view is upside down; no picture that needs this test holds a pole.
    if (!(cosPhi > 0)) return false;
    // The drawn pixels' view points: columns c − w/2, rows k − h/2.
    const double left = -DrawnCentreColumn(), right = drawnWidth_ - 1 - DrawnCentreColumn();
    const double bottom = -DrawnCentreRow(), top = drawnHeight_ - 1 - DrawnCentreRow();
    // A pole in view (it lies on the view's middle column, F / tan φ above or below the middle).
    if (sinPhi > 0 && focal * cosPhi <= (top + kOutlineStep) * sinPhi) return false;
    if (sinPhi < 0 && focal * cosPhi <= (-bottom + kOutlineStep) * -sinPhi) return false;
    const auto inside = [&](double x, double y) {
        const double depth = focal * cosPhi - y * sinPhi;
        const double height = y * cosPhi + focal * sinPhi;
        return DirectionInPicture(azimuth - std::atan2(x, depth), std::atan2(height, std::hypot(x, depth)));
    };
    if (!inside(left, top) || !inside(right, top) || !inside(left, bottom) || !inside(right, bottom)) return false;
    for (double x = left + kOutlineStep; x < right; x += kOutlineStep)
        if (!inside(x, top) || !inside(x, bottom)) return false;
    for (double y = bottom + kOutlineStep; y < top; y += kOutlineStep)
        if (!inside(left, y) || !inside(right, y)) return false;
    return true;
}

void ViewRenderer::RaiseMinimumZoomToFit() {
    if (!exactFit_) return;
    const auto fits = [&](double zoom) { return ShowsOnlyPictureAt(fitAzimuth_, fitElevation_, baseFocal_ * zoom); };
    double low = std::max(minimumZoom_, 1e-3);
    if (fits(low)) return;
    double high = low;
    for (int i = 0; i < 24 && !fits(high); ++i) high *= 2;
    if (!fits(high)) return;  // nothing fits at any zoom: the rules of the limits are all there is
    for (int i = 0; i < 40; ++i) {
        const double middle = (low + high) / 2;
        (fits(middle) ? high : low) = middle;
    }
    minimumZoom_ = high;
}

// Keeps the elevation when some azimuth lets the view fit there, and then the azimuth nearest to
// the requested one; otherwise the elevation nearest to the requested one that fits at the middle.
void ViewRenderer::KeepInsidePicture() {
    if (!exactFit_ || !constrained_ || panorama_ == nullptr) return;
    if (ShowsOnlyPictureAt(azimuth_, elevation_, focal_)) return;
    const double anchor = fullCircle_ ? azimuth_ : fitAzimuth_;
    double elevation = elevation_;
    if (!ShowsOnlyPictureAt(anchor, elevation, focal_)) {
        if (!ShowsOnlyPictureAt(anchor, fitElevation_, focal_)) {
            // Nothing fits at this zoom (only when the minimum zoom could not be made to fit).
            azimuth_ = anchor;
            elevation_ = fitElevation_;
            RebuildGrid();
            return;
        }
        double good = fitElevation_, bad = elevation;
        for (int i = 0; i < kSearchSteps; ++i) {
            const double middle = (good + bad) / 2;
            (ShowsOnlyPictureAt(anchor, middle, focal_) ? good : bad) = middle;
        }
        elevation = good;
    }
    double good = 0, bad = std::remainder(azimuth_ - anchor, kTwoPi);
    for (int i = 0; i < kSearchSteps && bad != 0; ++i) {  // a full circle turns freely: no search
        const double middle = (good + bad) / 2;
        (ShowsOnlyPictureAt(anchor + middle, elevation, focal_) ? good : bad) = middle;
    }
    azimuth_ = Mod2Pi(anchor + good);
    elevation_ = elevation;
    RebuildGrid();
}
