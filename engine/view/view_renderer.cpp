// The view renderer's life: creation for a target, attaching a panorama (spans, scales, minimum
// zoom, circular field, lens shading) and the field-of-view getters.
#include "view/view_renderer.h"

#include "record/panorama.h"
#include "view/panorama_spans.h"
#include "view/view_math.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace view_math;

namespace {

// A view side above this is not a window or a print: refused before the grid is allocated.
constexpr int kMaxViewSide = 32768;
// The zoom never leaves [kMinZoom, kMaxZoom], constrained or not: beyond them the focal length
// stops being a usable number of pixels.
constexpr double kMinZoom = 1e-6;
constexpr double kMaxZoom = 1e6;

int RoundUpTo32(int v) { return static_cast<int>((static_cast<long long>(v) + 31) & ~31LL); }

}  // namespace

ViewRenderer::~ViewRenderer() {
    ReleaseAndClear(panorama_);
    ReleaseAndClear(target_);
}

bool ViewRenderer::Initialise(int drawnWidth, int drawnHeight, Bitmap24* target, int left, int bottom) {
    drawnWidth_ = drawnWidth;
    drawnHeight_ = drawnHeight;
    viewWidth_ = RoundUpTo32(drawnWidth);
    viewHeight_ = RoundUpTo32(drawnHeight);
    destLeft_ = left;
    destBottom_ = bottom;
    baseFocal_ = (viewWidth_ / 2) / std::tan(kQuarterPi / 2);
    gridRows_ = viewHeight_ / 16 + 1;
    gridColumns_ = viewWidth_ / 16 + 1;
    const std::size_t nodes = static_cast<std::size_t>(gridRows_) * static_cast<std::size_t>(gridColumns_);
    gridX_.reset(new (std::nothrow) std::int64_t[nodes]());
    gridY_.reset(new (std::nothrow) std::int64_t[nodes]());
    if (!gridX_ || !gridY_) return false;
    target->AddRef();
    target_ = target;
    UpdateFocalLength();
    return true;
}

ViewRenderer* CreateViewRenderer(int drawnWidth, int drawnHeight, Bitmap24* target, int left, int rowFromTop) {
    if (target == nullptr || drawnWidth <= 0 || drawnHeight <= 0 || drawnWidth > kMaxViewSide ||
        drawnHeight > kMaxViewSide || left < 0 || rowFromTop < 0)
        return nullptr;
    const long long tw = target->Width();
    const long long th = target->Height();
    if (target->GetRows() == nullptr || left + static_cast<long long>(drawnWidth) > tw ||
        rowFromTop + static_cast<long long>(drawnHeight) > th)
        return nullptr;
    const int bottom = static_cast<int>(th - drawnHeight - rowFromTop);
    Ref<ViewRenderer> renderer = Ref<ViewRenderer>::Adopt(new (std::nothrow) ViewRenderer());
    if (!renderer || !renderer->Initialise(drawnWidth, drawnHeight, target, left, bottom)) return nullptr;
    return renderer.release();
}

ViewRenderer* CreateViewRenderer(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxViewSide || height > kMaxViewSide) return nullptr;
    Ref<Bitmap24> target = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!target || target->Create(width, height) == 0) return nullptr;
    return CreateViewRenderer(width, height, target.get(), 0, 0);
}

void ViewRenderer::UpdateFocalLength() {
    focal_ = baseFocal_ * zoom_;
    halfVertical_ = std::atan2(viewHeight_ / 2, focal_);
    halfHorizontal_ = std::atan2(viewWidth_ / 2, focal_);
}

double ViewRenderer::VerticalFieldOfViewAt(double zoom) const {
    return 2 * std::atan2(viewHeight_ / 2, baseFocal_ * zoom);
}

double ViewRenderer::HorizontalFieldOfViewAt(double zoom) const {
    return 2 * std::atan2(viewWidth_ / 2, baseFocal_ * zoom);
}

bool ViewRenderer::AttachPanorama(Panorama* panorama) {
    PanoramaSpans spans;
    if (!MeasurePanorama(panorama, spans, {panorama != nullptr ? panorama->GetView().dRadiusAngle : 0.0}))
        return false;
    const Bitmap24* picture = panorama->GetPicture();
    const PanoramaView& rec = panorama->GetView();
    const double hspan = spans.horizontal, vspan = spans.vertical;
    const bool full = spans.fullCircle;

    // 1. The new panorama and a copy of its record: later edits of the record by others must not
    // move the limits under a view that was computed from the old values.
    panorama->AddRef();
    ReleaseAndClear(panorama_);
    panorama_ = panorama;
    record_ = rec;
    std::copy(std::begin(rec.dCurveArray), std::end(rec.dCurveArray), curveArray_);
    // Visible angles whose lower limit is not below the upper one describe nothing to show.
    visibleAnglesUsable_ = (rec.dVisibleAngleAbove != 0 || rec.dVisibleAngleBelow != 0) &&
                           rec.dVisibleAngleAbove - rec.dVisibleAngleBelow > 0;
    useVisibleAngles_ = visibleAnglesUsable_;

    // 2, 3. Spans and scales.
    fullCircle_ = full;
    horizontalSpan_ = hspan;
    verticalSpan_ = vspan;
    horizontalScale_ = picture->Width() * kFixedOne / hspan;
    verticalScale_ = picture->Height() * kFixedOne / vspan;

    // 6. Circular field: a fisheye circle, or a record symmetric about the axis at azimuth 0.
    const double radius = rec.dRadiusAngle;
    if (full) {
        circularField_ = false;
    } else if (radius != 0) {
        circularField_ = radius > 0 && radius < kHalfPi;
    } else {
        circularField_ = rec.dAngleAbove < kHalfPi && std::fabs(rec.dAngleAbove + rec.dAngleBelow) < 0.001 &&
                         std::fabs(rec.dAngleLeft - (kTwoPi - rec.dAngleRight)) < 0.001 &&
                         std::fabs(rec.dAngleAbove - rec.dAngleLeft) < 0.001;
    }
    circleRadius_ = radius != 0 ? radius : rec.dAngleAbove;

    // 7. Lens shading.
    lensShading_ = ComputeShadingLimits();

    pictureWidth_ = picture->Width();
    pictureHeight_ = picture->Height();

    // 4, 5, 7, 8.
    ComputeMinimumZoom();
    UpdateExactFit();
    RaiseMinimumZoomToFit();
    if (zoom_ < minimumZoom_) zoom_ = minimumZoom_;
    UpdateFocalLength();
    RecomputeLimits();
    RebuildGrid();
    if (constrained_) SetZoom(zoom_);
    return true;
}

bool ViewRenderer::ComputeShadingLimits() {
    shadeCurve_ = LensCurve();
    shadeRight_ = record_.dAngleRight;
    shadeLeft_ = record_.dAngleLeft;
    shadeAbove_ = record_.dAngleAbove;
    shadeBelow_ = record_.dAngleBelow;
    const PanoramaView& r = record_;
    if (fullCircle_ || r.dRadiusAngle == 0) return false;
    if (r.dShadeRatioAbove == 0 && r.dShadeRatioBelow == 0 && r.dShadeRatioLeft == 0 && r.dShadeRatioRight == 0)
        return false;
    for (int i = 1; i < kCurvePoints; ++i)
        if (curveArray_[i] == 0) return false;
    if (!AllFinite({r.dShadeRatioAbove, r.dShadeRatioBelow, r.dShadeRatioLeft, r.dShadeRatioRight}))
        return false;
    for (double v : curveArray_)
        if (!std::isfinite(v)) return false;

    double knots[kCurvePoints];
    DefaultCurveKnots(knots);
    LensCurve& curve = shadeCurve_;
    if (!curve.Build(knots, curveArray_, kCurvePoints)) return false;
    const double radius = r.dRadiusAngle;
    // The angle at which the lens image reaches the unshaded fraction (1 − ratio) of its radius.
    auto edge = [&](double ratio) { return curve.Invert(1 - ratio) * radius; };
    double right = r.dAngleRight, left = r.dAngleLeft, above = r.dAngleAbove, below = r.dAngleBelow;
    if (r.dShadeRatioRight != 0) right = std::max(kTwoPi - edge(r.dShadeRatioRight), r.dAngleRight);
    if (r.dShadeRatioLeft != 0) left = std::min(edge(r.dShadeRatioLeft), r.dAngleLeft);
    if (r.dShadeRatioAbove != 0) above = std::min(edge(r.dShadeRatioAbove), r.dAngleAbove);
    if (r.dShadeRatioBelow != 0) below = std::max(-edge(r.dShadeRatioBelow), r.dAngleBelow);
    if (!AllFinite({right, left, above, below})) return false;
    // Limits that leave no room at all cannot be kept; the view then follows the panorama's edges.
    if (!(Mod2Pi(left - right) > 0) || !(above - below > 0)) return false;
    shadeRight_ = right;
    shadeLeft_ = left;
    shadeAbove_ = above;
    shadeBelow_ = below;
    return true;
}

void ViewRenderer::ComputeMinimumZoom() {
    const double halfW = viewWidth_ / 2;
    const double halfH = viewHeight_ / 2;
    const PanoramaView& r = record_;
    const double lower = useVisibleAngles_ ? r.dVisibleAngleBelow : r.dAngleBelow;
    const double upper = useVisibleAngles_ ? r.dVisibleAngleAbove : r.dAngleAbove;
    const double v = upper - lower;
    double minimum = v >= kPi ? 0 : halfH / (std::tan(v / 2) * baseFocal_);

    double h = fullCircle_ ? kPi : std::min(horizontalSpan_, kPi);
    if (useVisibleAngles_ && (r.dVisibleAngleLeft != 0 || r.dVisibleAngleRight != 0)) {
        h = Mod2Pi(r.dVisibleAngleLeft - r.dVisibleAngleRight);
        if (h == 0) h = kTwoPi;  // equal side limits: no horizontal limit, as for the panorama itself
    }
    if (h < kPi) {
        minimum = std::max(minimum, halfW / (std::tan(h / 2) * baseFocal_));
        if (v < kPi) {
            // The focal length at which the view is h wide, and how far its corners reach at the
            // vertical limits. At ±π/2 the tangent is meaningless and the corner rule is skipped.
            const double m = halfW / std::tan(h / 2);
            for (double limit : {lower, upper}) {
                if (std::fabs(limit) >= kHalfPi) continue;
                const double mt = m * std::tan(limit);
                const double q = m * m + mt * mt - halfH * halfH;
                if (q > 0) minimum = std::max(minimum, std::sqrt(q) / baseFocal_);
            }
        }
    }
    if (lensShading_) {
        const double hs = Mod2Pi(shadeLeft_ - shadeRight_);
        const double vs = shadeAbove_ - shadeBelow_;
        if (hs > 0 && hs < kPi) minimum = std::max(minimum, halfW / (std::tan(hs / 2) * baseFocal_));
        if (vs > 0 && vs < kPi) minimum = std::max(minimum, halfH / (std::tan(vs / 2) * baseFocal_));
    }
    if (!(minimum >= 0)) minimum = 0;
    minimumZoom_ = std::min(minimum, kMaxZoom);
}

void ViewRenderer::SetUseVisibleAngles(bool use) {
    useVisibleAngles_ = use && visibleAnglesUsable_;
    if (panorama_ == nullptr) return;
    ComputeMinimumZoom();
    UpdateExactFit();
    RaiseMinimumZoomToFit();
    RecomputeLimits();
    SetZoom(zoom_);
}

double ViewRenderer::SetZoom(double zoom) {
    if (!std::isfinite(zoom) || !(zoom > 0)) return zoom_;
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (constrained_) {
        if (zoom < minimumZoom_) zoom = minimumZoom_;
        zoom_ = zoom;
        UpdateFocalLength();
        if (panorama_ != nullptr) {
            RecomputeLimits();
            if (useVisibleAngles_ || !fullCircle_) SetAzimuth(azimuth_);
            SetElevation(elevation_);
        }
    } else {
        zoom_ = zoom;
        UpdateFocalLength();
    }
    RebuildGrid();
    return zoom_;
}
