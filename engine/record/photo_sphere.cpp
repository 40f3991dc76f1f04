#include "record/photo_sphere.h"

#include "record/first_view.h"
#include "record/panorama_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDegree = kPi / 180;
// Elevations come back from text with rounding in the last digits; a pole a hair beyond π/2 is the pole.
constexpr double kPoleSlack = 1e-9;
// Far beyond any picture this system makes (8191 a side); a narrower range would overflow the sizes.
constexpr double kLargestFullSide = 1e9;

double WrapTwoPi(double x) { return x - std::floor(x / kTwoPi) * kTwoPi; }

// A whole number of degrees in [0, 360).
int WrapDegrees(double degrees) {
    long wrapped = std::lround(degrees - std::floor(degrees / 360) * 360);
    return static_cast<int>(wrapped % 360);
}

}  // namespace

bool DescribePhotoSphere(const PanoramaView& view, int width, int height, PhotoSphereLayout& layout) {
    if (width <= 0 || height <= 0) return false;
    const double left = view.dAngleLeft, right = view.dAngleRight;
    const double above = view.dAngleAbove, below = view.dAngleBelow;
    for (double v : {left, right, above, below, view.dViewerHorizontalAngle, view.dViewerVerticalAngle,
                     view.dViewerZoomRatio})
        if (!std::isfinite(v)) return false;
    // Rows beyond a pole would repeat the sphere upside down; no place on the full picture holds them.
    if (above > kHalfPi + kPoleSlack || below < -kHalfPi - kPoleSlack) return false;
    const double vertical = above - below;
    if (!(vertical > 0)) return false;
    // Equal side angles are a full circle, as everywhere the record is read.
    double horizontal = WrapTwoPi(left - right);
    if (horizontal == 0) horizontal = kTwoPi;

    // Each axis keeps its own scale: a ring-lens panorama's pixels are seldom square, and the full
    // picture's sides then are not 2:1. Both fields are defined per axis, so this stays exact; a
    // viewer that assumes 2:1 stretches the picture vertically but still places it where it belongs.
    const double fullWidth = width * kTwoPi / horizontal;
    const double fullHeight = height * kPi / vertical;
    if (!(fullWidth <= kLargestFullSide && fullHeight <= kLargestFullSide)) return false;
    const long long fw = std::max<long long>(std::llround(fullWidth), width);
    const long long fh = std::max<long long>(std::llround(fullHeight), height);

    const long long top = std::llround((kHalfPi - std::min(above, kHalfPi)) * fh / kPi);
    const long long croppedTop = std::clamp<long long>(top, 0, fh - height);

    // Column 0 is the azimuth dAngleLeft and azimuths fall to the right; the full picture's centre
    // line stands for azimuth 0, so a part of a circle lands at its own columns.
    double x = fw / 2.0 - WrapTwoPi(left) * fw / kTwoPi;
    x -= std::floor(x / fw) * fw;
    long long croppedLeft = std::llround(x) % fw;
    // The picture may not run over the full picture's right edge; a range that crosses azimuth π
    // (a full circle always does, but for its seam) is centred, and only the heading below says
    // where azimuth 0 lies then.
    if (croppedLeft + width > fw) croppedLeft = (fw - width) / 2;

    // The direction every program here first looks in: the record's own view when it carries one
    // (a zoom is stored with it), else the middle of the horizontal range at the horizon.
    const bool carriesView = view.dViewerZoomRatio != 0;
    const double azimuth = carriesView ? view.dViewerHorizontalAngle : MiddleAzimuth(view);
    const double column = croppedLeft + WrapTwoPi(left - azimuth) * fw / kTwoPi;

    layout.fullWidth = static_cast<int>(fw);
    layout.fullHeight = static_cast<int>(fh);
    layout.croppedWidth = width;
    layout.croppedHeight = height;
    layout.croppedLeft = static_cast<int>(croppedLeft);
    layout.croppedTop = static_cast<int>(croppedTop);
    layout.headingDegrees = WrapDegrees((column - fw / 2.0) * 360 / fw);
    layout.hasPitch = carriesView;
    layout.pitchDegrees =
        carriesView ? static_cast<int>(std::lround(std::clamp(view.dViewerVerticalAngle / kDegree, -90.0, 90.0))) : 0;
    return true;
}
