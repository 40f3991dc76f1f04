// The view renderer: a flat perspective view of an equirectangular panorama, drawn into a rectangle
// of a 24-bit target picture, as seen by a camera with an azimuth, an elevation and a zoom standing
// inside the panorama. It keeps the view inside what may be shown (the panorama's angles, its
// visible angles, a fisheye circle, the lens shading), maps view pixels to panorama directions and
// back, and lays 32-bit pictures with alpha (overlays) into the view.
//
// Geometry. The drawn rectangle (drawn width w × drawn height h) is rounded up to the view W × H,
// both multiples of 32, and lies in the middle of it. View coordinates put the optical axis at
// (0, 0), x to the right, y up; the drawn pixel in column c (from the left) and buffer row k (from
// the destination's bottom row) is the view point (c − w/2, k − h/2), halves rounded down, so the
// axis falls on the drawn rectangle's middle pixel. The pixel mapping functions count rows "from the
// top" as y = h − k, so that the view point is (x − w/2, (h − h/2) − y). The field of view, the
// minimum zoom and the limits are those of the whole W × H view.
//
// Panorama directions: azimuth in [0, 2π) (falling to the right, as panorama columns do),
// elevation in [−π, π]. The focal length is F = (W/2)/tan(π/8) · zoom: zoom 1 shows 45° across.
//
// Drawing spends trigonometry only on a grid of nodes every 16 pixels, rebuilt when the elevation,
// zoom or size change; panning changes one integer offset. All calls come from the thread that
// owns the renderer; DrawRows may be run on disjoint row ranges from several threads at once.
#pragma once

#include "picture/bitmap.h"
#include "lens/lens_curve.h"
#include "record/panorama_view.h"
#include "picture/ref_object.h"
#include "picture/sample_mode.h"

#include <cstdint>
#include <memory>

class Panorama;
struct ViewDrawSetup;

class ViewRenderer final : public RefObject {
public:
    ~ViewRenderer() override;
    bool IsKindOf(int typeId) const override { return typeId == kTypeViewRenderer; }

    // ---- the panorama -----------------------------------------------------------------------
    // Shows `panorama` (taking a reference, releasing the previous one) and recomputes the spans,
    // scales, minimum zoom, circular field, lens shading, limits and grid from a copy of its record.
    // Refused with false, the renderer unchanged, for a null panorama, one without pixels, or a
    // record that cannot be shown (non-finite angles, no vertical span, absurd pixel density).
    // When constrained, the current zoom, azimuth and elevation are then brought inside the limits.
    [[nodiscard]] bool AttachPanorama(Panorama* panorama);
    Panorama* GetPanorama() const { return panorama_; }
    Bitmap24* GetTarget() const { return target_; }

    // ---- the view direction -----------------------------------------------------------------
    // Each returns the value actually set. Non-finite values, and a zoom that is not positive, are
    // refused: the current value is returned unchanged.
    double SetZoom(double zoom);
    double SetAzimuth(double azimuth);
    double SetElevation(double elevation);
    // Constrained (the default): the setters keep the view inside the showable area.
    void SetConstrained(bool constrained) { constrained_ = constrained; }
    bool IsConstrained() const { return constrained_; }
    // Switches the panorama's visible angles on or off (only on when the record has usable ones),
    // recomputes the minimum zoom and the limits and re-applies the zoom.
    void SetUseVisibleAngles(bool use);
    bool GetUseVisibleAngles() const { return useVisibleAngles_; }

    double GetAzimuth() const { return azimuth_; }
    double GetElevation() const { return elevation_; }
    double GetZoom() const { return zoom_; }
    double GetMinimumZoom() const { return minimumZoom_; }
    double GetFocalLength() const { return focal_; }
    // 2·atan2(H/2, F) and 2·atan2(W/2, F), for the current zoom or for `zoom` (nothing stored).
    double GetVerticalFieldOfView() const { return 2 * halfVertical_; }
    double GetHorizontalFieldOfView() const { return 2 * halfHorizontal_; }
    double VerticalFieldOfViewAt(double zoom) const;
    double HorizontalFieldOfViewAt(double zoom) const;

    // ---- what the limits are (for callers that show them, and for tests) ---------------------
    bool IsFullCircle() const { return fullCircle_; }
    bool IsCircularField() const { return circularField_; }
    bool HasLensShading() const { return lensShading_; }
    bool HasEdgeTables() const { return edgeOffsetByElevation_.IsBuilt() && edgeElevationByOffset_.IsBuilt(); }
    double GetHorizontalSpan() const { return horizontalSpan_; }
    double GetVerticalSpan() const { return verticalSpan_; }
    // Lower and upper bound of the view centre's azimuth and elevation (all 0 when neither visible
    // angles nor the circular field apply).
    double GetAzimuthLimitLow() const { return azimuthLow_; }
    double GetAzimuthLimitHigh() const { return azimuthHigh_; }
    double GetElevationLimitLow() const { return elevationLow_; }
    double GetElevationLimitHigh() const { return elevationHigh_; }
    // Lens shading: the azimuths (right, left) and elevations (below, above) the view must stay in.
    double GetShadeLimitRight() const { return shadeRight_; }
    double GetShadeLimitLeft() const { return shadeLeft_; }
    double GetShadeLimitAbove() const { return shadeAbove_; }
    double GetShadeLimitBelow() const { return shadeBelow_; }
    // Circular field: the largest azimuth offset from azimuth 0 of the view centre at elevation |e|,
    // and the largest |elevation| at azimuth offset u; negative when the edge tables are absent.
    double EdgeOffsetAt(double elevation) const;
    double EdgeElevationAt(double offset) const;
    // Whether the setters finally test the drawn rectangle's outline against what the picture holds
    // (a fisheye's circle and the photograph's edges, the last column and row, the picture's bottom
    // or top edge where it lies wholly above or below the horizon) and move the view inwards until
    // no pixel of it can be black: for fisheye panoramas, lens shading, and pictures that do not
    // contain the horizon. The minimum zoom then also lets such a view fit at the picture's middle.
    bool KeepsToThePicture() const { return exactFit_; }
    // Whether the drawn rectangle of a view at (azimuth, elevation) with the current zoom shows only
    // directions the picture holds, by that test.
    bool ShowsOnlyPicture(double azimuth, double elevation) const {
        return ShowsOnlyPictureAt(azimuth, elevation, focal_);
    }

    // ---- the view rectangle ------------------------------------------------------------------
    int GetViewWidth() const { return viewWidth_; }
    int GetViewHeight() const { return viewHeight_; }
    int GetDrawnWidth() const { return drawnWidth_; }
    int GetDrawnHeight() const { return drawnHeight_; }
    int GetDestinationLeft() const { return destLeft_; }
    int GetDestinationBottom() const { return destBottom_; }
    // The drawn column and buffer row on the optical axis: w/2 and h/2.
    int DrawnCentreColumn() const { return drawnWidth_ / 2; }
    int DrawnCentreRow() const { return drawnHeight_ / 2; }

    // ---- drawing -----------------------------------------------------------------------------
    // Draws the whole view into the destination rectangle. False without a panorama (or picture),
    // for an unknown sample mode, or when the destination lies outside the target; nothing drawn.
    bool Draw(int sampleMode);
    // The kernel behind Draw: only the destination rows rowBegin … rowEnd − 1 (counted from the
    // destination's bottom row), pole patch included. Disjoint ranges may run on different threads
    // at the same time and give exactly the pixels of one Draw.
    bool DrawRows(int sampleMode, int rowBegin, int rowEnd) const;
    // The plain version of DrawRows: every pixel walks the block interpolation step by step in the
    // documented order, with no hoisting. Kept to check the fast kernel against.
    bool DrawRowsReference(int sampleMode, int rowBegin, int rowEnd) const;

    // ---- mapping -----------------------------------------------------------------------------
    // The panorama direction seen at view pixel (x, y), y counted from the top as described above.
    // Always succeeds; the renderer needs no panorama for it.
    void ViewPixelToAngles(int x, int y, double& azimuth, double& elevation) const;
    // The view pixel that shows direction (azimuth, elevation); false (outputs untouched) when the
    // direction is not within ±atan2(4096, F) of the view axis, horizontally and vertically.
    bool AnglesToViewPixel(double azimuth, double elevation, int& x, int& y) const;
    // The exact per-pixel projection used by the grid and the pole patch: panorama coordinates in
    // 14.18 fixed point of view point (vx, vy) (view coordinates, y up), before the azimuth offset.
    // Needs an attached panorama for the scales (zero otherwise).
    void ExactGridPoint(double vx, double vy, std::int64_t& gx, std::int64_t& gy) const;
    // Grid node (row i from the top, column j from the left), for tests and diagnostics: the view
    // point (16j − w/2, 16·(H/16 − i) − h/2), so that the bottom-left node is the first drawn pixel.
    std::int64_t GridX(int i, int j) const { return gridX_[static_cast<std::size_t>(i) * gridColumns_ + j]; }
    std::int64_t GridY(int i, int j) const { return gridY_[static_cast<std::size_t>(i) * gridColumns_ + j]; }
    int GridRows() const { return gridRows_; }
    int GridColumns() const { return gridColumns_; }

    // ---- overlays ----------------------------------------------------------------------------
    // Lays the 32-bit `overlay` (alpha in the fourth byte) into the view as a flat rectangle facing
    // the viewer, centred on (azimuth, elevation), its half-diagonal seen under size·π/9. True when
    // drawn or not in sight; false for a missing or empty overlay, an unknown sample mode, or a size
    // that is not in (0, 4.5).
    bool DrawOverlay(const Bitmap32* overlay, double azimuth, double elevation, int sampleMode, double size);
    // Whether view pixel (x, y) shows a point of the overlay whose alpha is at least the low byte of
    // `threshold`.
    bool HitOverlay(int x, int y, const Bitmap32* overlay, double azimuth, double elevation, int threshold,
                    double size) const;

private:
    friend ViewRenderer* CreateViewRenderer(int, int, Bitmap24*, int, int);
    friend ViewRenderer* CreateViewRenderer(int, int);
    ViewRenderer() = default;
    bool Initialise(int drawnWidth, int drawnHeight, Bitmap24* target, int left, int bottom);

    bool PrepareDraw(int sampleMode, int rowBegin, int rowEnd, ViewDrawSetup& setup) const;
    void DrawPolePatches(const ViewDrawSetup& setup) const;

    void UpdateFocalLength();
    void ComputeMinimumZoom();
    bool ComputeShadingLimits();
    void RecomputeLimits();
    // The azimuth limits inside the visible side angles for a view at `elevation`.
    void SetVisibleAzimuthLimits(double elevation);
    void BuildEdgeTables(double radius);
    void RebuildGrid();
    double CornerHalfAngle(double elevation) const;
    void CorrectElevationForAzimuth(double& rel);
    void CorrectAzimuthForElevation(double elevation);
    // The exact fit (view_fit.cpp).
    void UpdateExactFit();
    bool DirectionInPicture(double azimuth, double elevation) const;
    bool ShowsOnlyPictureAt(double azimuth, double elevation, double focal) const;
    void RaiseMinimumZoomToFit();
    void KeepInsidePicture();

    // Target and rectangle.
    Bitmap24* target_ = nullptr;
    int destLeft_ = 0;
    int destBottom_ = 0;
    int drawnWidth_ = 0;
    int drawnHeight_ = 0;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    double baseFocal_ = 0;

    // Panorama and the copy of its record the limits were computed from.
    Panorama* panorama_ = nullptr;
    PanoramaView record_;

    bool constrained_ = true;
    double elevation_ = 0;
    double azimuth_ = 0;
    double zoom_ = 1.0;
    double focal_ = 0;
    double halfVertical_ = 0;
    double halfHorizontal_ = 0;

    bool fullCircle_ = true;
    double horizontalSpan_ = 0;
    double verticalSpan_ = 0;
    double minimumZoom_ = 0;
    double horizontalScale_ = 0;  // panorama pixels per radian · 2^18
    double verticalScale_ = 0;

    int gridRows_ = 0;
    int gridColumns_ = 0;
    std::unique_ptr<std::int64_t[]> gridX_;
    std::unique_ptr<std::int64_t[]> gridY_;

    bool visibleAnglesUsable_ = false;
    bool useVisibleAngles_ = false;
    double azimuthLow_ = 0;
    double azimuthHigh_ = 0;
    double elevationLow_ = 0;
    double elevationHigh_ = 0;

    bool circularField_ = false;
    double circleRadius_ = 0;
    LensCurve edgeOffsetByElevation_;  // knots: elevations 0 … upper limit; values: azimuth offsets
    LensCurve edgeElevationByOffset_;  // the same 16 points read the other way round

    bool lensShading_ = false;
    double shadeRight_ = 0;
    double shadeLeft_ = 0;
    double shadeAbove_ = 0;
    double shadeBelow_ = 0;
    double curveArray_[kCurvePoints] = {};
    LensCurve shadeCurve_;  // the lens curve: image radius (fraction of the rim) against θ / dRadiusAngle

    bool exactFit_ = false;
    int pictureWidth_ = 0;  // the picture's size when it was attached
    int pictureHeight_ = 0;
    double fitAzimuth_ = 0;    // where a view fits best: the middle of what may be shown
    double fitElevation_ = 0;
};

// A renderer drawing a drawnWidth × drawnHeight view into `target` (shared by reference) with its
// left column at `left` and its top row `rowFromTop` rows below the target's top; the bottom buffer
// row is target height − drawn height − rowFromTop. Null for non-positive sizes, a missing target,
// a rectangle outside the target, or when memory is exhausted.
ViewRenderer* CreateViewRenderer(int drawnWidth, int drawnHeight, Bitmap24* target, int left, int rowFromTop);
// A renderer with a target picture of its own, width × height, drawn at (0, 0).
ViewRenderer* CreateViewRenderer(int width, int height);

// Draw split into `threads` horizontal strips run at once (the caller's thread takes one). The
// pixels are those of renderer.Draw(sampleMode) for any thread count.
bool DrawViewInStrips(const ViewRenderer& renderer, int sampleMode, int threads);
