// Synthetic panoramas and an independent projection oracle for the view renderer tests.
//
// The oracle works with direction vectors and rotations, not with the renderer's depth/height
// formulas: a view pixel becomes a ray in the camera frame, the camera frame is turned by the view's
// elevation and azimuth, and the ray's azimuth and elevation give the panorama position.
#pragma once

#include "record/panorama.h"
#include "view/view_renderer.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

namespace view_test {

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kPi = 3.141592653589793;

inline double Mod2Pi(double x) {
    double r = std::fmod(x, kTwoPi);
    if (r < 0) r += kTwoPi;
    return r >= kTwoPi ? 0 : r;
}

struct Direction {
    double azimuth;
    double elevation;
};

// A colour that is a smooth function of the direction on the sphere (continuous through the poles
// and across azimuth 0), changing by about one level per view pixel at zoom 1 and 640 pixels.
inline std::array<double, 3> SphereColour(double azimuth, double elevation) {
    const double x = std::cos(elevation) * std::cos(azimuth);
    const double y = std::cos(elevation) * std::sin(azimuth);
    const double z = std::sin(elevation);
    return {128 + 100 * std::sin(20 * x + 1), 128 + 100 * std::sin(20 * y + 2), 128 + 100 * std::sin(20 * z + 3)};
}

// Horizontal span of a record as the renderer reads it (0 stands for a full turn).
inline double HorizontalSpan(const PanoramaView& v) {
    const double s = Mod2Pi(v.dAngleLeft - v.dAngleRight);
    return s == 0 ? kTwoPi : s;
}

// Direction shown by panorama pixel (column i, buffer row j).
inline Direction PixelDirection(const PanoramaView& v, int pw, int ph, double i, double j) {
    return {Mod2Pi(v.dAngleLeft - i * HorizontalSpan(v) / pw), v.dAngleBelow + j * (v.dAngleAbove - v.dAngleBelow) / ph};
}

// A panorama pw × ph with the record `record`, pixels from colour(i, j) → {b, g, r}.
inline Ref<Panorama> MakePanorama(int pw, int ph, const PanoramaView& record,
                                  const std::function<std::array<std::uint8_t, 3>(int, int)>& colour) {
    Ref<Panorama> p = Ref<Panorama>::Adopt(CreatePanorama(pw, ph));
    if (!p) return p;
    p->GetView() = record;
    std::uint8_t** rows = p->GetPicture()->GetRows();
    for (int j = 0; j < ph; ++j)
        for (int i = 0; i < pw; ++i) {
            const auto c = colour(i, j);
            rows[j][3 * i] = c[0];
            rows[j][3 * i + 1] = c[1];
            rows[j][3 * i + 2] = c[2];
        }
    return p;
}

inline Ref<Panorama> MakeSpherePanorama(int pw, int ph, const PanoramaView& record) {
    return MakePanorama(pw, ph, record, [&](int i, int j) {
        const Direction d = PixelDirection(record, pw, ph, i, j);
        const auto c = SphereColour(d.azimuth, d.elevation);
        return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(std::lround(c[0])),
                                           static_cast<std::uint8_t>(std::lround(c[1])),
                                           static_cast<std::uint8_t>(std::lround(c[2]))};
    });
}

// Pixels that say where they are: bit 0 always set (so no pixel is black), column in bits 1–11,
// row in bits 12–23. Pictures up to 2048 × 4096.
inline std::uint32_t Code(int i, int j) { return 1u | static_cast<std::uint32_t>(i) << 1 | static_cast<std::uint32_t>(j) << 12; }
inline Ref<Panorama> MakeCodedPanorama(int pw, int ph, const PanoramaView& record) {
    return MakePanorama(pw, ph, record, [](int i, int j) {
        const std::uint32_t c = Code(i, j);
        return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                           static_cast<std::uint8_t>(c >> 16)};
    });
}
// Decodes a drawn pixel: false for black (nothing sampled) or a pixel that is not a code.
inline bool Decode(const std::uint8_t* p, int& i, int& j) {
    const std::uint32_t c = p[0] | p[1] << 8 | p[2] << 16;
    if ((c & 1) == 0) return false;
    i = static_cast<int>((c >> 1) & 2047);
    j = static_cast<int>(c >> 12);
    return true;
}

// Drawn pixel (column c, row k from the destination's bottom).
inline const std::uint8_t* DrawnPixel(const ViewRenderer& r, int c, int k) {
    return r.GetTarget()->GetRows()[r.GetDestinationBottom() + k] + 3 * (r.GetDestinationLeft() + c);
}

// Counts drawn pixels that came from outside the panorama (the test pictures have no black pixel).
inline long BlackPixels(const ViewRenderer& r) {
    long black = 0;
    for (int k = 0; k < r.GetDrawnHeight(); ++k)
        for (int c = 0; c < r.GetDrawnWidth(); ++c) {
            const std::uint8_t* p = DrawnPixel(r, c, k);
            black += (p[0] | p[1] | p[2]) == 0;
        }
    return black;
}

// The oracle: direction of drawn pixel (c, k), i.e. of the view point (c − w/2, k − h/2) on the image
// plane at distance F (w × h the drawn size, halves rounded down: the drawn rectangle is the middle
// of the rounded-up view), for a camera at (azimuth, elevation). Azimuth grows to the viewer's left.
inline Direction OracleDirection(const ViewRenderer& r, double c, double k) {
    const double a = r.GetAzimuth(), e = r.GetElevation(), f = r.GetFocalLength();
    const double right = c - r.GetDrawnWidth() / 2, up = k - r.GetDrawnHeight() / 2;
    // Camera axes in a world frame with x towards azimuth 0, y towards azimuth π/2, z up.
    const double axis[3] = {std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
    const double rightAxis[3] = {std::sin(a), -std::cos(a), 0};
    const double upAxis[3] = {-std::sin(e) * std::cos(a), -std::sin(e) * std::sin(a), std::cos(e)};
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = f * axis[i] + right * rightAxis[i] + up * upAxis[i];
    return {Mod2Pi(std::atan2(d[1], d[0])), std::atan2(d[2], std::hypot(d[0], d[1]))};
}

// Continuous panorama position (u = column, v = buffer row) of direction d seen by a view looking at
// `viewAzimuth`. Columns run from dAngleLeft at the picture's scale (pw per horizontal span); the
// position is reached from the view's own column by the pixel's azimuth offset and wrapped with the
// renderer's period: pw pixels for a full circle (its last column is followed by column 0),
// otherwise one full turn less one pixel's worth, as whole pixels.
inline void OraclePosition(const PanoramaView& rec, int pw, int ph, double viewAzimuth, Direction d, double& u,
                           double& v) {
    const double span = HorizontalSpan(rec);
    const bool full = Mod2Pi(rec.dAngleLeft - rec.dAngleRight) == 0;
    const double perRadian = pw / span;
    const double period = full ? pw : std::floor((pw - 1) * kTwoPi / span);
    double turn = rec.dAngleLeft - viewAzimuth;
    if (turn < 0) turn += kTwoPi;
    const double delta = std::remainder(viewAzimuth - d.azimuth, kTwoPi);
    u = (turn + delta) * perRadian;
    if (delta > 0 && u >= period) u -= period;
    if (u < 0) {
        u += period;
    } else if (u >= period) {
        u -= period;
    }
    v = (d.elevation - rec.dAngleBelow) * ph / (rec.dAngleAbove - rec.dAngleBelow);
}

// Floating-point bilinear reading of the picture at (u, v); false outside [0, pw−1) × [0, ph−1), or
// for a full turn (`wrap`) outside [0, pw) × [0, ph−1), column 0 following column pw − 1.
inline bool OracleBilinear(const Bitmap24* picture, double u, double v, double out[3], bool wrap = false) {
    const int pw = picture->Width(), ph = picture->Height();
    if (!(u >= 0 && v >= 0 && u < (wrap ? pw : pw - 1) && v < ph - 1)) return false;
    const int i = static_cast<int>(u), j = static_cast<int>(v);
    const int i1 = (i + 1) % pw;
    const double fx = u - i, fy = v - j;
    const std::uint8_t* const* rows = picture->GetRows();
    for (int c = 0; c < 3; ++c) {
        out[c] = rows[j][3 * i + c] * (1 - fx) * (1 - fy) + rows[j][3 * i1 + c] * fx * (1 - fy) +
                 rows[j + 1][3 * i + c] * (1 - fx) * fy + rows[j + 1][3 * i1 + c] * fx * fy;
    }
    return true;
}

// Clears the target to a colour no sampling produces from our panoramas (odd code, distinctive).
inline void FillTarget(Bitmap24* target, std::uint8_t value) {
    for (int j = 0; j < target->Height(); ++j)
        for (int i = 0; i < target->Width() * 3; ++i) target->GetRows()[j][i] = value;
}

inline PanoramaView FullSphere() { return PanoramaView{}; }

}  // namespace view_test
