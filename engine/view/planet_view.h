// The little-planet view: the whole sphere of a panorama seen as a stereographic projection from the
// zenith onto the plane that touches the sphere at the nadir. The nadir lies in the middle of the
// picture, the horizon is a circle around it and the zenith lies at infinity, so the ground becomes a
// small round planet with the sky all around it.
//
// Geometry. Pixel (c, k) (column from the left, buffer row from the bottom) stands for the plane
// point (dx, dy) = (c + ½ − W/2, k + ½ − H/2), y up, so the middle of the picture is the nadir (the
// middle pixel itself when both sides are odd). With the horizon radius R (pixels), a direction of
// elevation e lies at the distance ρ = R·tan(π/4 + e/2) from the middle: the nadir at 0, the horizon
// at R, the zenith at infinity. The zoom is R as a fraction of the picture's half-diagonal, so zoom 1
// puts the horizon through the corners whatever the picture's shape. The turn is the azimuth seen
// straight above the middle; azimuths grow to the left as everywhere in this system, so on the
// picture they grow counter-clockwise: the direction (a, e) lies at (−ρ·sin(a − turn), ρ·cos(a − turn)).
//
// Panorama pixels: column x = ((dAngleLeft − a) mod 2π) · pw / hspan and row y = (e − dAngleBelow) ·
// ph / vspan, the convention the conversion writes, sampled at 14.18 fixed point like the view
// renderer. Directions outside the panorama's angles (and outside its visible angles when the record
// has usable ones) are black, the background of every renderer.
//
// Every pixel is computed on its own in double precision: no grid, so the seam and both poles are
// exact. The angle of each pixel from straight up and its panorama row are kept in tables, rebuilt
// when the size, the zoom or the panorama change, so that turning costs no trigonometry. All calls come from the thread that owns the view; DrawRows may run on disjoint row ranges
// from several threads at once.
#pragma once

#include "picture/bitmap.h"
#include "picture/ref_object.h"
#include "picture/sample_mode.h"

#include <cstdint>
#include <memory>
#include <vector>

class Panorama;

// The zooms a planet view accepts: below the lower one the whole sphere is a few pixels, above the
// upper one the picture shows only the ground beneath the camera's feet.
inline constexpr double kPlanetMinimumZoom = 0.02;
inline constexpr double kPlanetMaximumZoom = 50.0;
// The zoom a new planet view starts with: the horizon across half the half-diagonal.
inline constexpr double kPlanetDefaultZoom = 0.5;

// The angles a planet view shows, taken from a panorama's record when it is attached.
struct PlanetAngles {
    double left = 0;    // the panorama's column 0
    double span = 0;    // horizontal span of the picture, 2π for a full circle
    double below = 0;   // the panorama's buffer row 0
    double above = 0;
    bool fullCircle = false;
    // The record's visible angles, when it has usable ones: azimuths visibleRight … visibleRight +
    // visibleSpan (mod 2π), elevations visibleBelow … visibleAbove.
    bool hasVisible = false;
    double visibleRight = 0;
    double visibleSpan = 0;
    double visibleBelow = 0;
    double visibleAbove = 0;
};

class PlanetView final {
public:
    ~PlanetView();
    PlanetView(const PlanetView&) = delete;
    PlanetView& operator=(const PlanetView&) = delete;

    // Shows `panorama` (taking a reference, releasing the previous one). Refused with false, the view
    // unchanged, for a null panorama, one without pixels, or a record whose angles cannot be shown
    // (non-finite, no vertical span, absurd pixel density).
    [[nodiscard]] bool AttachPanorama(Panorama* panorama);
    Panorama* GetPanorama() const { return panorama_; }
    // The picture drawn into (the view keeps its own reference).
    Bitmap24* GetTarget() const { return target_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

    // Each returns the value actually set. Non-finite values and zooms that are not positive are
    // refused (the current value is returned); other zooms are kept within the accepted range.
    double SetZoom(double zoom);
    // The azimuth at the top of the picture, wrapped into [0, 2π).
    double SetTurn(double azimuth);
    double GetZoom() const { return zoom_; }
    double GetTurn() const { return turn_; }
    // The horizon circle's radius in pixels.
    double GetHorizonRadius() const;
    const PlanetAngles& GetAngles() const { return angles_; }

    // Draws the whole picture. False without a panorama or for an unknown sample mode (nothing drawn).
    bool Draw(int sampleMode);
    // Buffer rows rowBegin … rowEnd − 1 (row 0 = bottom) only; disjoint ranges may run at once and
    // give exactly the pixels of one Draw.
    bool DrawRows(int sampleMode, int rowBegin, int rowEnd) const;
    // The plain version of DrawRows: every pixel computed from its plane point, no tables. Kept to
    // check the fast kernel against.
    bool DrawRowsReference(int sampleMode, int rowBegin, int rowEnd) const;
    // Whether DrawRows reads the per-pixel tables (pictures up to a 4K screen, with memory for them).
    bool UsesTables() const;

private:
    friend std::unique_ptr<PlanetView> CreatePlanetView(int, int);
    PlanetView() = default;
    bool DrawRowsWith(bool tables, int sampleMode, int rowBegin, int rowEnd) const;
    void BuildAngleTable();  // when the size is set
    void BuildRowTable();    // when the zoom or the panorama changes

    Bitmap24* target_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    Panorama* panorama_ = nullptr;
    PlanetAngles angles_;
    double zoom_ = kPlanetDefaultZoom;
    double turn_ = 0;
    // Per pixel, by buffer row then column: the angle from straight up (only the size decides it)
    // and the panorama row in 14.18 fixed point (the zoom and the panorama decide it), so that
    // turning costs no trigonometry. Empty for pictures too large for them.
    std::vector<double> angleTable_;
    std::vector<std::int64_t> rowTable_;
    double rowTableHorizon_ = 0;
    std::int64_t rowTableSourceHeight_ = 0;
};

// A planet view drawing into a width × height picture of its own. Null for non-positive sizes, a
// picture beyond the picture cap, or when memory is exhausted.
std::unique_ptr<PlanetView> CreatePlanetView(int width, int height);

// Draw split into `threads` horizontal strips run at once (the caller's thread takes one). The pixels
// are those of view.Draw(sampleMode) for any thread count.
bool DrawPlanetInStrips(const PlanetView& view, int sampleMode, int threads);
