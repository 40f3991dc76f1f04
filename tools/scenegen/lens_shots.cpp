/*
 * Renders synthetic lens photographs of the test scene, and the panoramas their conversion should
 * yield, by sampling SceneAt at directions derived from each lens record. One Render template
 * supersamples every pixel and spreads rows over threads. The photo renderers map each photo point
 * to a scene direction through CurveInverse, the inverse of the lens curve. The truth renderers
 * map each panorama pixel straight to its direction with the steps of RoundGeometryOf or
 * FisheyeGeometryOf. The coverage functions run the forward mapping from panorama pixel to photo
 * point, and the Column/Row helpers give that same geometry to tests.
 */
#include "lens_shots.h"

#include "scene.h"
#include "picture/strip_driver.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The table of CurveInverse reaches 0.2 beyond each end of [0, 1], so ring fractions slightly
// outside the nominal range still invert inside it; with 4096 steps each step spans 1.4 / 4096 ≈
// 0.00034.
constexpr double kFirst = -0.2, kLast = 1.2;
constexpr int kSteps = 4096;
constexpr double kStep = (kLast - kFirst) / kSteps;

// Brings an angle into [0, 2π): for a = −1 the floor is −1, giving −1 + 2π ≈ 5.283.
double Wrap(double a) { return a - std::floor(a / kTwoPi) * kTwoPi; }

// Renders every pixel of a new picture as the mean of supersample² points; `at(x, y)` gives the
// colour at a point in memory coordinates (column, memory row; pixel centres on whole numbers),
// or nothing for black.
template <class At>
Ref<Bitmap24> Render(int width, int height, const RenderOptions& options, const At& at) {
    // A null picture is returned when either allocation or Create fails, so callers must check
    // before use.
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || picture->Create(width, height) == 0) return nullptr;
    // A supersample of 0 or less is treated as 1.
    const int n = std::max(1, options.supersample);
    const int threads = options.threads > 0 ? options.threads : DefaultConversionThreads();
    std::uint8_t* const* rows = picture->GetRows();
    RunInStrips(height, threads, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint8_t* out = rows[y];
            for (int x = 0; x < width; ++x, out += 3) {
                float sum[3] = {0, 0, 0};
                for (int sy = 0; sy < n; ++sy) {
                    for (int sx = 0; sx < n; ++sx) {
                        // Sample points sit at the centres of an n × n grid inside the pixel: for
                        // n = 3 the offsets are −1/3, 0 and +1/3 around the pixel centre.
                        const double px = x + (sx + 0.5) / n - 0.5, py = y + (sy + 0.5) / n - 0.5;
                        // A point with no colour adds nothing but still counts in the n² divisor,
                        // so a pixel half outside the ring comes out half as bright.
                        if (const std::optional<SceneColour> c = at(px, py)) {
                            // Each pixel is stored as blue, green, red.
                            sum[0] += c->blue;
                            sum[1] += c->green;
                            sum[2] += c->red;
                        }
                    }
                }
                // Adding 0.5 before the truncating cast rounds to the nearest level; the clamp
                // keeps the result within a byte.
                for (int ch = 0; ch < 3; ++ch)
                    out[ch] = static_cast<std::uint8_t>(std::clamp(sum[ch] / float(n * n) + 0.5f, 0.0f, 255.0f));
            }
        }
    });
    return picture;
}

// Steps of a round-lens panorama: azimuth falls from `left` at column 0 by columnStep per column,
// and elevation rises from dAngleBelow by elevationStep per row.
struct RoundGeometry {
    double left = 0;         // as adjusted by the conversion
    double right = 0;
    double columnStep = 0;   // photo angle per column
    double elevationStep = 0;
    double profileSpan = 0;
};

RoundGeometry RoundGeometryOf(const RoundLensConversion& lens, int width, int height) {
    RoundGeometry g;
    g.right = lens.dAngleRight;
    g.left = lens.dAngleLeft;
    // Both angles zero means a full turn, so columnStep becomes 2π / width. When right exceeds
    // left the range wraps past zero, and adding 2π keeps left − right positive: left 0.5, right
    // 6.0 give a span of 0.5 + 2π − 6.0 ≈ 0.78.
    if (g.right == 0 && g.left == 0) {
        g.left = kTwoPi;
    } else if (g.right > g.left) {
        g.left += kTwoPi;
    }
    g.columnStep = (g.left - g.right) / width;
    g.elevationStep = (lens.dAngleAbove - lens.dAngleBelow) / height;
    g.profileSpan = lens.profile.dAngleAbove - lens.profile.dAngleBelow;
    return g;
}

// The curve position t (0 on the inner radius) of an elevation.
double RoundCurvePosition(const RoundLensConversion& lens, double span, double elevation) {
    // A non-mirrored profile puts its top elevation at t = 0, a mirrored one its bottom elevation;
    // the span passed in must be nonzero.
    return lens.profile.bMirror ? (elevation - lens.profile.dAngleBelow) / span
                                : (lens.profile.dAngleAbove - elevation) / span;
}

// Linear grid of a fisheye panorama: (col, row) looks at azimuth (col − axisColumn)·azimuthStep
// and elevation (row − axisRow)·elevationStep, the axis column and row being where the lens axis
// lands.
struct FisheyeGeometry {
    int axisColumn = 0, axisRow = 0;
    double azimuthStep = 0, elevationStep = 0;
};

FisheyeGeometry FisheyeGeometryOf(const FisheyeLensConversion& lens, int width, int height) {
    // hs ends up negative whether or not the range wraps, so azimuth falls with the column.
    // Example: left 1.0, right −1.0 give hs = −2, azimuthStep = −2 / width and axisColumn = width
    // / 2, so column 0 lies at azimuth +1.0.
    double hs = lens.dAngleRight - lens.dAngleLeft;
    if (lens.dAngleLeft < lens.dAngleRight) hs -= kTwoPi;
    const double vs = lens.dAngleAbove - lens.dAngleBelow;
    FisheyeGeometry g;
    g.axisColumn = static_cast<int>(lens.dAngleLeft * width / -hs);
    // The casts truncate, so the axis falls on a whole row and column. Rows count upward: with
    // above 1 and below −1, vs = 2 and axisRow = height / 2, so row 0 lies at elevation −1.
    g.axisRow = height - static_cast<int>(height * lens.dAngleAbove / vs);
    g.azimuthStep = hs / width;
    g.elevationStep = vs / height;
    return g;
}

// Radius in photo pixels of a ray theta from the axis: theta as a fraction of the rim angle, bent
// by the curve when one is in use, scaled to the image circle.
double FisheyeImageRadius(const FisheyeLensConversion& lens, double theta) {
    const double fraction = theta / lens.profile.dAngleAbove;
    const double f = lens.profile.curveInUse ? lens.profile.curve->Evaluate(fraction) : fraction;
    return lens.nRadiusOuter * f;
}

}  // namespace

// Without a built curve no table is made and operator() returns its input unchanged.
CurveInverse::CurveInverse(const LensCurve* curve) : curve_(curve && curve->IsBuilt() ? curve : nullptr) {
    if (!curve_) return;
    values_.resize(kSteps + 1);
    // The 4097 samples cover kFirst to kLast inclusive; the upper_bound lookup needs them
    // ascending, so the curve must increase over that range.
    for (int i = 0; i <= kSteps; ++i) values_[i] = curve_->Evaluate(kFirst + i * kStep);
}

double CurveInverse::operator()(double value) const {
    if (!curve_) return value;
    // The bracketing table step, then a few secant steps on the curve itself.
    const auto it = std::upper_bound(values_.begin(), values_.end(), value);
    // i is the last entry not above value; the clamp makes values below or beyond the table start
    // from its first or last interval and extrapolate from there.
    const int i = std::clamp(static_cast<int>(it - values_.begin()) - 1, 0, kSteps - 1);
    double t0 = kFirst + i * kStep, t1 = t0 + kStep;
    double v0 = values_[i] - value, v1 = values_[i + 1] - value;
    // The secant loop stops early on an exact hit, or when two values coincide, which would divide
    // by zero; for a straight curve the first step is already exact.
    for (int k = 0; k < 6 && v1 != v0; ++k) {
        const double t2 = t1 - v1 * (t1 - t0) / (v1 - v0);
        t0 = t1;
        v0 = v1;
        t1 = t2;
        v1 = curve_->Evaluate(t1) - value;
        if (v1 == 0) break;
    }
    return t1;
}

Ref<Bitmap24> RenderRoundPhoto(const RoundLensConversion& lens, int photoWidth, int photoHeight,
                               const RenderOptions& options) {
    // A null curve gives the identity, so the ring fraction is used as t directly.
    const CurveInverse inverse(lens.profile.curve);
    const double span = lens.profile.dAngleAbove - lens.profile.dAngleBelow;
    const double inner = lens.nRadiusInner, ring = lens.nRadiusOuter - lens.nRadiusInner;
    return Render(photoWidth, photoHeight, options, [&](double x, double y) -> std::optional<SceneColour> {
        const double dx = x - lens.ptCenterX, dy = y - lens.ptCenterY;
        // Fraction 0 is the inner radius and 1 the outer; points in the hole or beyond the ring
        // stay black.
        const double fraction = (std::hypot(dx, dy) - inner) / ring;
        if (fraction < 0 || fraction > 1) return std::nullopt;
        const double t = inverse(fraction);
        const double elevation = lens.profile.bMirror ? lens.profile.dAngleBelow + t * span
                                                      : lens.profile.dAngleAbove - t * span;
        // Azimuth is north minus the angle of the point in the photo, so it turns opposite to that
        // angle.
        return SceneAt(lens.dAngleNorthDirection - std::atan2(dy, dx), elevation);
    });
}

Ref<Bitmap24> RenderRoundTruth(const RoundLensConversion& lens, int width, int height,
                               const RenderOptions& options) {
    const RoundGeometry g = RoundGeometryOf(lens, width, height);
    // The conversion reads each output row at a whole-pixel radius: the truth row is centred on the
    // elevation of that radius, so the two differ by sampling, not by the rounding of the table.
    const CurveInverse inverse(lens.profile.curve);
    const double ring = lens.nRadiusOuter - lens.nRadiusInner;
    // Photo radius of the elevation of a possibly fractional output row; it calls Evaluate
    // directly, so the lens curve must be set.
    auto radiusAt = [&](double r) {
        const double t = RoundCurvePosition(lens, g.profileSpan, lens.dAngleBelow + r * g.elevationStep);
        return lens.nRadiusInner + ring * lens.profile.curve->Evaluate(t);
    };
    std::vector<double> rowShift(static_cast<std::size_t>(height));
    // Fractional part of the radius at each whole row: for a radius of 812.37 the shift is 0.37,
    // which the sample subtracts to land on the whole-pixel radius 812 that the conversion reads.
    for (int r = 0; r < height; ++r) rowShift[r] = radiusAt(r) - std::trunc(radiusAt(r));
    return Render(width, height, options, [&](double x, double y) -> std::optional<SceneColour> {
        // With bReverseVertical both axes flip, taking memory coordinates to the logical column
        // and row.
        const double c = lens.bReverseVertical ? width - 1 - x : x;
        const double r = lens.bReverseVertical ? height - 1 - y : y;
        // The nearest whole row picks the shift, so every sample in a pixel row uses that row's
        // offset.
        const int row = std::clamp(static_cast<int>(std::lround(r)), 0, height - 1);
        const double t = inverse((radiusAt(r) - rowShift[row] - lens.nRadiusInner) / ring);
        const double elevation = lens.profile.bMirror ? lens.profile.dAngleBelow + t * g.profileSpan
                                                      : lens.profile.dAngleAbove - t * g.profileSpan;
        // Azimuth falls from g.left by columnStep per logical column.
        return SceneAt(g.left - c * g.columnStep, elevation);
    });
}

std::vector<bool> RoundCoverage(const RoundLensConversion& lens, int photoWidth, int photoHeight, int width,
                                int height, double margin) {
    const RoundGeometry g = RoundGeometryOf(lens, width, height);
    // One flag per output pixel, row-major in memory order; a pixel is set only when its row and
    // column pass both margin tests.
    std::vector<bool> covered(static_cast<std::size_t>(width) * height, false);
    const double ring = lens.nRadiusOuter - lens.nRadiusInner;
    for (int r = 0; r < height; ++r) {
        const double t = RoundCurvePosition(lens, g.profileSpan, lens.dAngleBelow + r * g.elevationStep);
        const double radius = lens.nRadiusInner + ring * lens.profile.curve->Evaluate(t);
        // Whole rows whose radius lies within margin of either ring edge stay uncovered.
        if (radius < lens.nRadiusInner + margin || radius > lens.nRadiusOuter - margin) continue;
        for (int c = 0; c < width; ++c) {
            // The photo angle that RenderRoundPhoto maps back to azimuth left − c·columnStep, that
            // is north minus the azimuth.
            const double phi = lens.dAngleNorthDirection - g.left + c * g.columnStep;
            const double px = lens.ptCenterX + radius * std::cos(phi), py = lens.ptCenterY + radius * std::sin(phi);
            if (px < margin || py < margin || px > photoWidth - 1 - margin || py > photoHeight - 1 - margin) continue;
            // Logical column and row are flipped back to memory order, as in RenderRoundTruth.
            const int memCol = lens.bReverseVertical ? width - 1 - c : c;
            const int memRow = lens.bReverseVertical ? height - 1 - r : r;
            covered[static_cast<std::size_t>(memRow) * width + memCol] = true;
        }
    }
    return covered;
}

Ref<Bitmap24> RenderFisheyePhoto(const FisheyeLensConversion& lens, int photoWidth, int photoHeight,
                                 const RenderOptions& options) {
    // When curveInUse is off, the straight line is used even if a curve is present.
    const CurveInverse inverse(lens.profile.curveInUse ? lens.profile.curve : nullptr);
    const double R = lens.nRadiusOuter, rim = lens.profile.dAngleAbove;
    return Render(photoWidth, photoHeight, options, [&](double x, double y) -> std::optional<SceneColour> {
        const double dx = x - lens.ptCenterX, dy = y - lens.ptCenterY;
        const double m = std::hypot(dx, dy);
        if (m > R) return std::nullopt;
        // atan2 has no direction at the centre; it is the lens axis itself, at azimuth −north and
        // elevation 0.
        if (m == 0) return SceneAt(-lens.dAngleNorthDirection, 0);
        // theta is the angle from the axis: m / R = 1 at the circle edge gives theta = rim.
        const double theta = inverse(m / R) * rim;
        const double s = std::sin(theta);
        // The ray as a unit vector with z along the axis: photo x to the right gives negative vx,
        // and photo y grows with vy.
        const double vx = s * (-dx / m), vy = s * (dy / m), vz = std::cos(theta);
        // The clamp keeps rounding from pushing asin outside [−1, 1].
        return SceneAt(std::atan2(vx, vz) - lens.dAngleNorthDirection, std::asin(std::clamp(vy, -1.0, 1.0)));
    });
}

Ref<Bitmap24> RenderFisheyeTruth(const FisheyeLensConversion& lens, int width, int height,
                                 const RenderOptions& options) {
    const FisheyeGeometry g = FisheyeGeometryOf(lens, width, height);
    return Render(width, height, options, [&](double x, double y) -> std::optional<SceneColour> {
        return SceneAt((x - g.axisColumn) * g.azimuthStep - lens.dAngleNorthDirection,
                       (y - g.axisRow) * g.elevationStep);
    });
}

std::vector<bool> FisheyeCoverage(const FisheyeLensConversion& lens, int photoWidth, int photoHeight, int width,
                                  int height, double margin) {
    const FisheyeGeometry g = FisheyeGeometryOf(lens, width, height);
    std::vector<bool> covered(static_cast<std::size_t>(width) * height, false);
    for (int row = 0; row < height; ++row) {
        const double e = (row - g.axisRow) * g.elevationStep;
        for (int col = 0; col < width; ++col) {
            const double a = (col - g.axisColumn) * g.azimuthStep;
            // Each output pixel becomes the unit ray (cos e·sin a, sin e, cos e·cos a) about the
            // axis; its angle from the axis is acos of the z component.
            const double vx = std::cos(e) * std::sin(a), vy = std::sin(e);
            const double rho = std::hypot(vx, vy);
            const double m = FisheyeImageRadius(lens, std::acos(std::cos(e) * std::cos(a)));
            // Rays imaged within margin of the circle edge, or beyond it, stay uncovered.
            if (m > lens.nRadiusOuter - margin) continue;
            // The photo point lies at radius m along (vx, vy), with x mirrored as in
            // RenderFisheyePhoto; on the axis rho is 0 and the point is the centre.
            const double px = lens.ptCenterX - (rho > 0 ? m * vx / rho : 0);
            const double py = lens.ptCenterY + (rho > 0 ? m * vy / rho : 0);
            if (px < margin || py < margin || px > photoWidth - 1 - margin || py > photoHeight - 1 - margin) continue;
            covered[static_cast<std::size_t>(row) * width + col] = true;
        }
    }
    return covered;
}

Ref<Bitmap24> RenderEquirect(int width, int height, const RenderOptions& options) {
    return Render(width, height, options, [&](double x, double y) -> std::optional<SceneColour> {
        // Row y lies at −π/2 + y·π / height, so the centre of row 0 sits exactly at −π/2.
        return SceneAt(-x * kTwoPi / width, -kTwoPi / 4 + y * (kTwoPi / 2) / height);
    });
}

double RoundColumnOfAzimuth(const RoundLensConversion& lens, int width, double azimuth) {
    // Height 1 is only a placeholder; the row step is not used.
    const RoundGeometry g = RoundGeometryOf(lens, width, 1);
    // Wrap keeps the column in [0, 2π / columnStep): for a full turn at width 4096, an azimuth 0.1
    // below left gives 0.1 / (2π / 4096) ≈ 65.2.
    return Wrap(g.left - azimuth) / g.columnStep;
}

double RoundRowOfElevation(const RoundLensConversion& lens, int height, double elevation) {
    return (elevation - lens.dAngleBelow) * height / (lens.dAngleAbove - lens.dAngleBelow);
}

double FisheyeColumnOfAzimuth(const FisheyeLensConversion& lens, int width, double azimuth) {
    const FisheyeGeometry g = FisheyeGeometryOf(lens, width, 1);
    // azimuth = α − north with α in (−π, π].
    double alpha = Wrap(azimuth + lens.dAngleNorthDirection + kTwoPi / 2) - kTwoPi / 2;
    return g.axisColumn + alpha / g.azimuthStep;
}

double FisheyeRowOfElevation(const FisheyeLensConversion& lens, int height, double elevation) {
    const FisheyeGeometry g = FisheyeGeometryOf(lens, 1, height);
    // Elevation maps linearly with no wrapping, so the row may fall outside the picture.
    return g.axisRow + elevation / g.elevationStep;
}
