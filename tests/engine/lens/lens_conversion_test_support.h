// Small pictures and lens records for the conversion tests.
#pragma once

#include "picture/bitmap.h"
#include "lens/lens_conversion.h"
#include "lens/lens_curve.h"
#include "picture/ref_object.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace conversion_test {

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kHalfPi = 1.5707963267948966;

// A picture whose pixel (x, memory row y) is paint(x, y) as blue, green, red.
struct Bgr {
    std::uint8_t b, g, r;
};
inline Ref<Bitmap24> MakePicture(int w, int h, const std::function<Bgr(int, int)>& paint) {
    Ref<Bitmap24> p = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!p || p->Create(w, h) == 0) return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Bgr c = paint(x, y);
            std::uint8_t* px = p->GetRows()[y] + x * 3;
            px[0] = c.b;
            px[1] = c.g;
            px[2] = c.r;
        }
    return p;
}
// Blue = column, green = row: a bilinear sample shows the whole-pixel part of where it was taken.
inline Ref<Bitmap24> MakeGradient(int w, int h) {
    return MakePicture(w, h, [](int x, int y) { return Bgr{std::uint8_t(x), std::uint8_t(y), 77}; });
}
// Pixels from a fixed pseudo-random sequence.
inline Ref<Bitmap24> MakeNoise(int w, int h, std::uint32_t seed) {
    return MakePicture(w, h, [seed](int x, int y) mutable {
        std::uint32_t v = seed ^ (std::uint32_t(x) * 2654435761u) ^ (std::uint32_t(y) * 40503u);
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        v ^= v >> 15;
        return Bgr{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)};
    });
}
inline Ref<Bitmap24> MakeBlank(int w, int h) {
    Ref<Bitmap24> p = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!p || p->Create(w, h) == 0) return nullptr;
    return p;
}
inline bool SamePixels(const Bitmap24& a, const Bitmap24& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int i = 0; i < a.Width() * 3; ++i)
            if (a.GetRows()[y][i] != b.GetRows()[y][i]) return false;
    return true;
}
inline const std::uint8_t* PixelAt(const Bitmap24& p, int x, int y) { return p.GetRows()[y] + x * 3; }

// A curve through (i/10, values[i]); the straight one by default.
struct Curve {
    LensCurve curve;
    explicit Curve(double power = 1.0) {
        double knots[kCurvePoints], values[kCurvePoints];
        DefaultCurveKnots(knots);
        for (int i = 0; i < kCurvePoints; ++i) values[i] = power == 1.0 ? knots[i] : 0.5 * knots[i] + 0.5 * knots[i] * knots[i];
        curve.Build(knots, values, kCurvePoints);
    }
};

// A round lens on a 200 × 200 photo: centre (100, 100), radii 20 and 90, elevations +0.5 on the
// inner radius and −1.0 on the outer, north at 0.3, the full circle.
inline RoundLensConversion MakeRoundLens(const LensCurve* curve) {
    RoundLensConversion lens;
    lens.ptCenterX = 100;
    lens.ptCenterY = 100;
    lens.nRadiusInner = 20;
    lens.nRadiusOuter = 90;
    lens.dAngleNorthDirection = 0.3;
    lens.dAngleAbove = 0.5;
    lens.dAngleBelow = -1.0;
    lens.profile.curve = curve;
    lens.profile.dAngleAbove = 0.5;
    lens.profile.dAngleBelow = -1.0;
    return lens;
}

// A 180° fisheye on a 200 × 200 photo: centre (100, 100), radius 90, looking north.
inline FisheyeLensConversion MakeFisheyeLens(const LensCurve* curve) {
    FisheyeLensConversion lens;
    lens.ptCenterX = 100;
    lens.ptCenterY = 100;
    lens.nRadiusOuter = 90;
    lens.profile.curve = curve;
    lens.profile.dAngleAbove = kHalfPi;
    lens.dAngleLeft = kHalfPi;
    lens.dAngleRight = kTwoPi - kHalfPi;
    lens.dAngleAbove = kHalfPi;
    lens.dAngleBelow = -kHalfPi;
    return lens;
}

}  // namespace conversion_test
