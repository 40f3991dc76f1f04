// Keeping the view inside what may be shown: the limits of the view centre (visible angles or the
// circular field of a fisheye), the edge tables of the circle, and the azimuth and elevation setters
// with their corrections of each other.
#include "view/view_renderer.h"

#include "view/view_math.h"

#include <algorithm>
#include <cmath>

using namespace view_math;

namespace {

constexpr int kEdgePoints = 16;

// Clamps `rel` into the arc [low, high] of a circle (both in [0, 2π)). A plain interval when
// low ≤ high; otherwise the arc runs through 0 and a value outside it goes to the nearer end.
double ClampToArc(double rel, double low, double high) {
    if (low <= high) return std::clamp(rel, low, high);
    if (rel >= low || rel <= high) return rel;
    return (rel - high) <= (low - rel) ? high : low;
}

// The largest angle from the cone axis at which a direction of elevation ε can lie sideways and still
// be within the cone of half-angle `radius` about azimuth 0, elevation 0: acos(cos R / cos ε).
double ConeAzimuth(double radius, double epsilon) {
    return std::acos(std::clamp(std::cos(radius) / std::cos(epsilon), -1.0, 1.0));
}

}  // namespace

double ViewRenderer::CornerHalfAngle(double e) const {
    const double halfW = viewWidth_ / 2;
    const double halfH = viewHeight_ / 2;
    if (e > 0) return std::atan2(halfW, focal_ * std::cos(e) - halfH * std::sin(e));
    return std::atan2(halfW, focal_ * std::cos(e) + halfH * std::sin(e));
}

void ViewRenderer::RecomputeLimits() {
    azimuthLow_ = azimuthHigh_ = elevationLow_ = elevationHigh_ = 0;
    edgeOffsetByElevation_ = LensCurve();
    edgeElevationByOffset_ = LensCurve();
    if (panorama_ == nullptr) return;
    const PanoramaView& r = record_;
    const double halfW = viewWidth_ / 2;
    const double halfH = viewHeight_ / 2;
    if (useVisibleAngles_) {
        elevationLow_ = r.dVisibleAngleBelow + halfVertical_;
        elevationHigh_ = r.dVisibleAngleAbove - halfVertical_;
        SetVisibleAzimuthLimits(elevation_);
    } else if (circularField_) {
        const double radius = circleRadius_;
        const double cornerElevation = std::atan2(halfH, std::hypot(halfW, focal_));
        const double offset = std::max(0.0, ConeAzimuth(radius, cornerElevation) - halfHorizontal_);
        azimuthHigh_ = std::min(offset, r.dAngleLeft);
        azimuthLow_ = std::max(Mod2Pi(kTwoPi - offset), r.dAngleRight);
        const double e = std::max(0.0, ConeAzimuth(radius, -halfHorizontal_) - halfVertical_);
        elevationHigh_ = std::min(e, r.dAngleAbove);
        elevationLow_ = std::max(-e, r.dAngleBelow);
        BuildEdgeTables(radius);
    }
}

// The room to turn is that of the view's widest corners at its own elevation. (Taking the corners at
// the highest allowed elevation for every view leaves none at all when the visible band reaches a
// pole, as a fisheye's does by default: the top edge of such a view passes through the pole.)
void ViewRenderer::SetVisibleAzimuthLimits(double elevation) {
    const PanoramaView& r = record_;
    double right = r.dVisibleAngleRight, left = r.dVisibleAngleLeft;
    if (right == 0 && left == 0) {
        right = r.dAngleRight;
        left = r.dAngleLeft;
    }
    const double a = CornerHalfAngle(elevation);
    const double range = Mod2Pi(left - right);
    if (a > range / 2) {
        azimuthLow_ = azimuthHigh_ = Mod2Pi(right + range / 2);
    } else {
        azimuthLow_ = Mod2Pi(right + a);
        azimuthHigh_ = Mod2Pi(left - a);
    }
}

void ViewRenderer::BuildEdgeTables(double radius) {
    const double upper = elevationHigh_;
    if (!(upper > 0)) return;  // no room to tilt: the tables would have no extent
    const double halfW = viewWidth_ / 2;
    const double halfH = viewHeight_ / 2;
    double elevations[kEdgePoints];
    double offsets[kEdgePoints];
    // Point k stands for the view elevation upper − k·upper/15; stored with rising elevation.
    for (int k = 0; k < kEdgePoints; ++k) {
        const double e = upper - k * (upper / 15);
        const double ce = std::cos(e), se = std::sin(e);
        double allowed = 1e300;
        for (double y : {halfH, -halfH}) {  // the top and the bottom corners of the view
            const double depth = focal_ * ce - y * se;
            const double height = y * ce + focal_ * se;
            const double cornerElevation = std::atan2(height, std::hypot(halfW, depth));
            const double cornerAngle = std::atan2(halfW, depth);
            allowed = std::min(allowed, ConeAzimuth(radius, cornerElevation) - cornerAngle);
        }
        elevations[kEdgePoints - 1 - k] = e;
        offsets[kEdgePoints - 1 - k] = allowed;
    }
    double knots[kEdgePoints], values[kEdgePoints];
    for (int i = 0; i < kEdgePoints; ++i) {  // offsets fall as the elevation rises: read backwards
        knots[i] = offsets[kEdgePoints - 1 - i];
        values[i] = elevations[kEdgePoints - 1 - i];
    }
    // Either curve failing (a table that does not fall strictly) leaves both absent.
    if (!edgeOffsetByElevation_.Build(elevations, offsets, kEdgePoints) ||
        !edgeElevationByOffset_.Build(knots, values, kEdgePoints)) {
        edgeOffsetByElevation_ = LensCurve();
        edgeElevationByOffset_ = LensCurve();
    }
}

double ViewRenderer::EdgeOffsetAt(double elevation) const {
    if (!HasEdgeTables()) return -1;
    const double e = std::min(std::fabs(elevation), elevationHigh_);
    return std::max(0.0, edgeOffsetByElevation_.Evaluate(e));
}

double ViewRenderer::EdgeElevationAt(double offset) const {
    if (!HasEdgeTables()) return -1;
    // Outside the table the ends hold: no tilt left beyond the offset allowed at the horizon, the
    // full upper limit below the offset allowed there.
    const double atUpper = edgeOffsetByElevation_.Evaluate(elevationHigh_);
    const double atHorizon = edgeOffsetByElevation_.Evaluate(0);
    if (offset <= atUpper) return elevationHigh_;
    if (offset >= atHorizon) return 0;
    return std::clamp(edgeElevationByOffset_.Evaluate(offset), 0.0, elevationHigh_);
}

double ViewRenderer::SetAzimuth(double azimuth) {
    if (!std::isfinite(azimuth)) return azimuth_;
    const double a = Mod2Pi(azimuth);
    if (!constrained_ || panorama_ == nullptr || fullCircle_) {
        azimuth_ = a;
        return azimuth_;
    }
    const double right = record_.dAngleRight;
    const double span = horizontalSpan_;
    const double h = halfHorizontal_;
    double rel = Mod2Pi(a - right);
    if (useVisibleAngles_ || circularField_) {
        rel = ClampToArc(rel, Mod2Pi(azimuthLow_ - right), Mod2Pi(azimuthHigh_ - right));
    } else if (rel - h < 0 || rel + h > span) {
        // A request in the missing part snaps to the nearer edge; the split lies at span/2 + π.
        rel = (rel > span / 2 && rel <= span / 2 + kPi) ? span - h : h;
    }
    if (lensShading_) {
        double z = Mod2Pi(rel + right);
        if (z > kPi && z - h < shadeRight_) {
            z = shadeRight_ + h;
        } else if (z <= kPi && z + h > shadeLeft_) {
            z = shadeLeft_ - h;
        }
        rel = Mod2Pi(z - right);
    }
    if (!useVisibleAngles_) CorrectElevationForAzimuth(rel);
    azimuth_ = Mod2Pi(rel + right);
    KeepInsidePicture();
    return azimuth_;
}

// The elevation the view may keep at azimuth (rel + right): the corners must stay inside the circle
// (circular field) or inside the horizontal span (a plain partial panorama). Bringing the view
// towards the horizon may push its bottom or top out of a panorama that is not centred on the
// horizon; then the elevation stays at the vertical edge and the azimuth moves inwards instead, so
// that the corners fit at that elevation.
void ViewRenderer::CorrectElevationForAzimuth(double& rel) {
    const double e = elevation_;
    double corrected = e;
    if (circularField_) {
        if (!HasEdgeTables()) return;
        double offset = Mod2Pi(rel + record_.dAngleRight);
        if (offset > kPi) offset = kTwoPi - offset;
        const double limit = EdgeElevationAt(offset);
        if (e > 0 && e > limit) corrected = limit;
        if (e < 0 && e < -limit) corrected = -limit;
    } else {
        const double span = horizontalSpan_;
        const double c = CornerHalfAngle(e);
        double g;
        if (rel + c >= span) {
            g = span - rel;
        } else if (rel - c < 0) {
            g = rel;
        } else {
            return;
        }
        const double k = (viewWidth_ / 2) / (std::hypot(focal_, viewHeight_ / 2) * std::tan(g));
        const double angle = std::isfinite(k) && k > 0 ? std::acos(std::min(k, 1.0)) : 0.0;
        // The correction only brings the view towards the horizon, never past it.
        if (e > 0) {
            corrected = std::clamp(angle - halfVertical_, 0.0, e);
        } else {
            corrected = std::clamp(halfVertical_ - angle, e, 0.0);
        }
        double lowest = record_.dAngleBelow + halfVertical_;
        double highest = record_.dAngleAbove - halfVertical_;
        if (lowest > highest) lowest = highest = (lowest + highest) / 2;  // at the minimum zoom
        if (corrected < lowest || corrected > highest) {
            corrected = std::clamp(corrected, lowest, highest);
            const double cc = CornerHalfAngle(corrected);
            if (rel - cc < 0 || rel + cc > span) {
                if (cc > span / 2) {
                    rel = span / 2;
                } else if (rel > span / 2 && rel <= span / 2 + kPi) {
                    rel = span - cc;
                } else {
                    rel = cc;
                }
            }
        }
    }
    if (corrected != e) {
        elevation_ = corrected;
        RebuildGrid();
    }
}

double ViewRenderer::SetElevation(double elevation) {
    if (!std::isfinite(elevation)) return elevation_;
    double e = WrapElevation(elevation);
    if (constrained_ && panorama_ != nullptr) {
        const double hv = halfVertical_;
        if (useVisibleAngles_ || circularField_) {
            // A view taller than the allowed range keeps its middle.
            if (elevationLow_ > elevationHigh_) {
                e = (elevationLow_ + elevationHigh_) / 2;
            } else {
                e = std::clamp(e, elevationLow_, elevationHigh_);
            }
        } else if (e + hv > record_.dAngleAbove) {
            e = record_.dAngleAbove - hv;
        } else if (e - hv < record_.dAngleBelow) {
            e = record_.dAngleBelow + hv;
        }
        if (lensShading_) {
            if (e - hv < shadeBelow_) {
                e = shadeBelow_ + hv;
            } else if (e + hv > shadeAbove_) {
                e = shadeAbove_ - hv;
            }
        }
        if (!useVisibleAngles_ && !fullCircle_) CorrectAzimuthForElevation(e);
    }
    elevation_ = e;
    if (constrained_ && panorama_ != nullptr && useVisibleAngles_) {
        // The corners spread wider as the view tilts: the azimuth comes in to keep them inside.
        SetVisibleAzimuthLimits(e);
        SetAzimuth(azimuth_);
    }
    if (constrained_) KeepInsidePicture();
    RebuildGrid();
    return elevation_;
}

void ViewRenderer::CorrectAzimuthForElevation(double e) {
    const double right = record_.dAngleRight;
    if (circularField_) {
        if (!HasEdgeTables()) return;
        const double allowed = EdgeOffsetAt(e);
        const double a = azimuth_;
        if (a <= kPi && a > allowed) azimuth_ = allowed;
        if (a > kPi && kTwoPi - a > allowed) azimuth_ = Mod2Pi(kTwoPi - allowed);
        return;
    }
    const double span = horizontalSpan_;
    double rel = Mod2Pi(azimuth_ - right);
    const double c = CornerHalfAngle(e);
    if (rel - c < 0 || rel + c > span) {
        if (c > span / 2) {
            rel = span / 2;
        } else if (rel > span / 2 && rel <= span / 2 + kPi) {
            rel = span - c;
        } else {
            rel = c;
        }
    }
    azimuth_ = Mod2Pi(rel + right);
}
