// Ready-made lens setups for the scene: a profile curve, a lens geometry fitted to a photo size.
// Each setup owns the curve its parameter record points at, so it is not copied.
#pragma once

#include "lens/lens_conversion.h"
#include "lens/lens_curve.h"

#include <memory>

enum class CurveShape {
    kStraight,   // the default curve: radius proportional to the angle
    kBulging,    // round: 0.6 t + 0.4 t²; fisheye: equisolid, sin(θ/2) / sin(θmax/2)
};

struct RoundShot {
    RoundShot() = default;
    RoundShot(const RoundShot&) = delete;
    RoundShot& operator=(const RoundShot&) = delete;

    LensCurve curve;
    double curveValues[kCurvePoints] = {};
    RoundLensConversion lens;
    int photoWidth = 0;
    int photoHeight = 0;
};

struct FisheyeShot {
    FisheyeShot() = default;
    FisheyeShot(const FisheyeShot&) = delete;
    FisheyeShot& operator=(const FisheyeShot&) = delete;

    LensCurve curve;
    FisheyeLensConversion lens;
    int photoWidth = 0;
    int photoHeight = 0;
};

// A ring centred in the photo: outer radius just inside half the height, inner radius at the
// profile's ratio 0.3; elevations +0.6 on the inner radius and −0.9 on the outer (swapped when
// mirrored); the lens shows the profile's whole range, the full circle, north up.
std::unique_ptr<RoundShot> MakeRoundShot(int photoWidth, int photoHeight, CurveShape shape, bool mirror);

// A fisheye looking north with the given rim angle; radius = `radiusFraction` × half the smaller
// photo side (above 1 the photo edges cut the image circle); the angle limits are those the lens
// model works out for what the photo covers.
std::unique_ptr<FisheyeShot> MakeFisheyeShot(int photoWidth, int photoHeight, CurveShape shape, double rimAngle,
                                             double radiusFraction);
