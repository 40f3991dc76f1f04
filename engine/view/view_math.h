// Angle helpers and fixed-point constants shared by the view renderer and the wide view.
#pragma once

#include <cmath>
#include <cstdint>

namespace view_math {

// The process-wide angle constants, with the exact double values the stored records were made with.
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kQuarterPi = 0.7853981633974483;
inline constexpr double kPi = 3.141592653589793;

// Panorama coordinates are 14.18 fixed point: the integer pixel is v >> 18 and the 8-bit sampling
// fraction is (v >> 10) & 255. We carry them in 64-bit integers so that a panorama denser than
// 8191 pixels per turn cannot overflow; every value the 32-bit form can hold comes out the same.
inline constexpr int kFractionBits = 18;
inline constexpr double kFixedOne = 262144.0;  // 2^18

// x mod 2π = x − floor(x/2π)·2π, kept strictly below 2π (rounding can otherwise give 2π itself).
inline double Mod2Pi(double x) {
    double r = x - std::floor(x / kTwoPi) * kTwoPi;
    if (r >= kTwoPi || r < 0) r = 0;
    return r;
}

// An elevation brought into [−π, π].
inline double WrapElevation(double e) {
    if (e >= -kPi && e <= kPi) return e;
    return e - std::floor((e + kPi) / kTwoPi) * kTwoPi;
}

// trunc() into a 64-bit integer for values the callers have bounded; anything non-finite or beyond
// ±2^62 saturates instead of being undefined.
inline std::int64_t TruncToInt64(double v) {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    if (!(v > -kLimit)) return v != v ? 0 : -static_cast<std::int64_t>(kLimit);
    if (!(v < kLimit)) return static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(v);
}

}  // namespace view_math

namespace view_math {

// The grid formulas for one view point (x, y) (x right, y up) at elevation φ given as sin and cos,
// focal length F: depth D = F·cos φ − y·sin φ, height Z = y·cos φ + F·sin φ; panorama x from the
// horizontal angle atan2(x, D), panorama y from the elevation atan2(Z, √(x² + D²)) less the
// picture's bottom edge trunc(dAngleBelow · vertical scale).
inline void ProjectViewPoint(double x, double y, double sinPhi, double cosPhi, double focal, double hScale,
                             double vScale, std::int64_t belowOffset, std::int64_t& gx, std::int64_t& gy) {
    const double depth = focal * cosPhi - y * sinPhi;
    const double height = y * cosPhi + focal * sinPhi;
    gx = TruncToInt64(std::atan2(x, depth) * hScale);
    gy = TruncToInt64(std::atan2(height, std::sqrt(x * x + depth * depth)) * vScale) - belowOffset;
}

}  // namespace view_math
