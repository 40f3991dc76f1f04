// Lens photographs of the test scene and the panoramas they should turn into.
//
// A photograph is rendered by the exact inverse of the lens mapping that the conversion applies
// (the same parameter records as the engine's conversion functions), each pixel averaged over
// supersample × supersample points. The matching ground truth is the panorama the conversion is
// meant to produce, rendered straight from the scene at each output pixel's direction.
#pragma once

#include "picture/bitmap.h"
#include "lens/lens_conversion.h"
#include "lens/lens_curve.h"
#include "picture/ref_object.h"

#include <vector>

// The inverse of an increasing lens curve, exact to about 1e-12 over [−0.2, 1.2].
class CurveInverse {
public:
    explicit CurveInverse(const LensCurve* curve);  // null or not built: the straight line
    double operator()(double value) const;

private:
    const LensCurve* curve_ = nullptr;
    std::vector<double> values_;  // curve at kFirst + i · kStep
};

struct RenderOptions {
    int supersample = 3;  // points per pixel side
    int threads = 0;      // 0: all cores
};

// A round-lens photograph of photoWidth × photoHeight for `lens` (its curve must be set; angles of
// the profile decide which elevation lies on which radius). Outside the ring the photo is black.
Ref<Bitmap24> RenderRoundPhoto(const RoundLensConversion& lens, int photoWidth, int photoHeight,
                               const RenderOptions& options = {});
// The panorama of width × height that converting that photograph should give.
Ref<Bitmap24> RenderRoundTruth(const RoundLensConversion& lens, int width, int height,
                               const RenderOptions& options = {});
// Output pixels whose photo sample lies at least `margin` pixels inside the ring and the photo
// (memory order, row-major): where a conversion can be compared with the truth.
std::vector<bool> RoundCoverage(const RoundLensConversion& lens, int photoWidth, int photoHeight, int width,
                                int height, double margin);

// A fisheye photograph; black outside the image circle. The lens axis looks at azimuth −north.
Ref<Bitmap24> RenderFisheyePhoto(const FisheyeLensConversion& lens, int photoWidth, int photoHeight,
                                 const RenderOptions& options = {});
Ref<Bitmap24> RenderFisheyeTruth(const FisheyeLensConversion& lens, int width, int height,
                                 const RenderOptions& options = {});
std::vector<bool> FisheyeCoverage(const FisheyeLensConversion& lens, int photoWidth, int photoHeight, int width,
                                  int height, double margin);

// An equirectangular picture of the whole scene: column 0 at azimuth 0, azimuth falling by
// 2π / width per column; bottom row at −π/2, top at +π/2.
Ref<Bitmap24> RenderEquirect(int width, int height, const RenderOptions& options = {});

// Where the conversion puts things, for the checks of the tests.
// Round lens: the output column (logical, before any turn) of azimuth `azimuth`, in [0, width).
double RoundColumnOfAzimuth(const RoundLensConversion& lens, int width, double azimuth);
// Round lens: the output row (logical) of elevation `elevation`.
double RoundRowOfElevation(const RoundLensConversion& lens, int height, double elevation);
// Fisheye: the output column and row of a direction (may lie outside the picture).
double FisheyeColumnOfAzimuth(const FisheyeLensConversion& lens, int width, double azimuth);
double FisheyeRowOfElevation(const FisheyeLensConversion& lens, int height, double elevation);
