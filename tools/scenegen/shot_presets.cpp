/*
 * Builds the two ready-made lens setups used to render test photos. Each maker fills curve values
 * from the shared knots and builds the LensCurve inside the heap-allocated, non-copyable shot, so
 * the profile's curve pointer stays valid. It then sets the lens geometry from the photo size. A
 * curve that fails to build yields nullptr.
 */
#include "shot_presets.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
}  // namespace

std::unique_ptr<RoundShot> MakeRoundShot(int photoWidth, int photoHeight, CurveShape shape, bool mirror) {
    auto shot = std::make_unique<RoundShot>();
    double knots[kCurvePoints];
    DefaultCurveKnots(knots);
    for (int i = 0; i < kCurvePoints; ++i)
        shot->curveValues[i] = shape == CurveShape::kStraight ? knots[i] : 0.6 * knots[i] + 0.4 * knots[i] * knots[i];
    if (!shot->curve.Build(knots, shot->curveValues, kCurvePoints)) return nullptr;
    shot->photoWidth = photoWidth;
    shot->photoHeight = photoHeight;
    RoundLensConversion& lens = shot->lens;
    lens.ptCenterX = photoWidth / 2;
    lens.ptCenterY = photoHeight / 2;
    // The margin is 1 % of the height, at least 2 pixels: height 2250 gives 1125 − 22 = 1103, and
    // the inner radius below becomes 330.
    lens.nRadiusOuter = photoHeight / 2 - std::max(2, photoHeight / 100);
    lens.nRadiusInner = static_cast<int>(lens.nRadiusOuter * 0.3);
    lens.dAngleNorthDirection = kHalfPi;
    lens.profile.curve = &shot->curve;
    lens.profile.dRadiusRatio = 0.3;
    lens.profile.bMirror = mirror;
    lens.profile.dAngleAbove = 0.6;
    lens.profile.dAngleBelow = -0.9;
    lens.dAngleAbove = 0.6;
    lens.dAngleBelow = -0.9;
    return shot;
}

std::unique_ptr<FisheyeShot> MakeFisheyeShot(int photoWidth, int photoHeight, CurveShape shape, double rimAngle,
                                             double radiusFraction) {
    auto shot = std::make_unique<FisheyeShot>();
    double knots[kCurvePoints];
    DefaultCurveKnots(knots);
    FisheyeProfileParams& profile = shot->lens.profile;
    for (int i = 0; i < kCurvePoints; ++i)
        profile.dCurveArray[i] = shape == CurveShape::kStraight
                                     ? knots[i]
                                     : std::sin(knots[i] * rimAngle / 2) / std::sin(rimAngle / 2);
    if (!shot->curve.Build(knots, profile.dCurveArray, kCurvePoints)) return nullptr;
    profile.curve = &shot->curve;
    profile.curveInUse = shape != CurveShape::kStraight;
    profile.dAngleAbove = rimAngle;
    shot->photoWidth = photoWidth;
    shot->photoHeight = photoHeight;

    FisheyeLensConversion& lens = shot->lens;
    lens.ptCenterX = photoWidth / 2;
    lens.ptCenterY = photoHeight / 2;
    // The integer halving happens before the fraction is applied: 3000×2000 at 1.25 gives 1000 ×
    // 1.25 = 1250 pixels.
    lens.nRadiusOuter = static_cast<int>(std::min(photoWidth, photoHeight) / 2 * radiusFraction);
    lens.dAngleNorthDirection = 0;
    // The limits of a new lens, narrowed to what the photo covers where its edges cut the circle.
    const double R = lens.nRadiusOuter, theta = rimAngle;
    const double cx = lens.ptCenterX, cy = lens.ptCenterY;
    const double dT = photoHeight - cy, dR = photoWidth - cx;
    // Where a photo edge lies inside the circle, the angle is scaled linearly with that edge's
    // distance. For 3000×2000, radius 1250 and rim 1.658 rad, the top edge at 1000 gives 1.326
    // rad, while the side edges at 1500 keep the full rim angle.
    double above = dT < R ? dT * theta / R : theta;
    double below = cy < R ? -(cy * theta / R) : -theta;
    above = std::min(above, kHalfPi);
    below = std::max(below, -kHalfPi);
    const double left = cx >= R ? theta : cx * theta / R;
    const double right = kTwoPi - (dR >= R ? theta : dR * theta / R);
    lens.dAngleAbove = above;
    lens.dAngleBelow = below;
    // Left stays below π and right above it, so the two limits never meet or cross.
    lens.dAngleLeft = std::min(left, kHalfPi * 2 - 1e-3);
    lens.dAngleRight = std::max(right, kHalfPi * 2 + 1e-3);
    return shot;
}
