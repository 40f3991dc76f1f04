/*
 * Gives the colour seen in any direction of the test scene. SceneAt wraps the azimuth and tries
 * the layers in a fixed order: compass letters, paving below the horizon, the buildings table,
 * hills up to a rippled ridge, then sky with a sun. The first layer that claims the direction
 * wins. HorizonClearAt reads the same buildings and letters tables.
 */
#include "scene.h"

#include "stroke_font.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 2 * kScenePi;
constexpr double kEyeHeight = 1.6;   // metres above the paving
constexpr double kTileSize = 0.8;    // paving stones, metres
constexpr double kGroutWidth = 0.05;
constexpr double kSunAzimuth = 2.3, kSunElevation = 0.55, kSunRadius = 0.035;

struct Building {
    double azimuth;     // centre
    double halfWidth;   // radians
    double height;      // radians above the horizon
    SceneColour colour;
    bool windows;
};
constexpr Building kBuildings[] = {
    {0.65, 0.05, 0.24, {45, 45, 200}, true},     // red tower
    {2.25, 0.13, 0.10, {70, 200, 230}, true},    // yellow houses
    {3.95, 0.16, 0.14, {228, 234, 236}, true},   // white block
    {5.35, 0.012, 0.33, {200, 120, 30}, false},  // blue post
};

// Blends a towards b with t clamped to [0, 1], so callers may pass ramps that run past either end.
SceneColour Mix(SceneColour a, SceneColour b, double t) {
    const float u = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return {a.blue + (b.blue - a.blue) * u, a.green + (b.green - a.green) * u, a.red + (b.red - a.red) * u};
}

double WrapAngle(double a) { return a - std::floor(a / kTwoPi) * kTwoPi; }
// Signed difference a − b brought into [−π, π).
double AngleDifference(double a, double b) { return WrapAngle(a - b + kScenePi) - kScenePi; }

// The three sine amplitudes add up to 0.042, so the ridge always stays between 0.008 and 0.092 rad
// above the horizon.
double HillTop(double azimuth) {
    return 0.05 + 0.022 * std::sin(3 * azimuth + 1) + 0.014 * std::sin(7 * azimuth + 2) +
           0.006 * std::sin(13 * azimuth);
}

SceneColour Sky(double azimuth, double elevation) {
    const SceneColour horizon{235, 222, 205}, zenith{175, 95, 40};
    SceneColour c = Mix(horizon, zenith, std::pow(std::clamp(elevation / (kScenePi / 2), 0.0, 1.0), 0.6));
    // Angular distance to the sun.
    const double cosD = std::sin(elevation) * std::sin(kSunElevation) +
                        std::cos(elevation) * std::cos(kSunElevation) * std::cos(azimuth - kSunAzimuth);
    const double d = std::acos(std::clamp(cosD, -1.0, 1.0));
    if (d < kSunRadius) return {225, 250, 255};
    // Outside the disc the glow starts at 0.6 and falls by a factor e for every further 0.12 rad.
    const double glow = 0.6 * std::exp(-(d - kSunRadius) / 0.12);
    return Mix(c, {200, 240, 255}, glow);
}

SceneColour Hills(double elevation, double top) {
    // Elevation lies in [0, top) here, so the hills start at exactly HillBaseColour on the
    // horizon.
    return Mix(HillBaseColour(), {70, 110, 75}, elevation / top);
}

SceneColour Ground(double azimuth, double elevation) {
    // The ray meets the paving kEyeHeight below the eye. Elevation −0.1 gives 1.6 / tan 0.1 ≈
    // 15.95 m, and the haze ramp in the return then gives (15.95 − 4) / 14 ≈ 0.85. From 18 m on
    // the colour is pure FarGroundColour.
    const double distance = kEyeHeight / std::tan(-elevation);
    const double x = distance * std::cos(azimuth), y = distance * std::sin(azimuth);
    const double tx = x / kTileSize, ty = y / kTileSize;
    const double fx = tx - std::floor(tx), fy = ty - std::floor(ty);
    const double grout = kGroutWidth / kTileSize;
    SceneColour c;
    // Grout runs only along the lower edge of each tile, so there is one line of 0.0625 tile per
    // boundary.
    if (fx < grout || fy < grout) {
        c = {80, 85, 90};
    } else {
        const bool odd = ((static_cast<long long>(std::floor(tx)) + static_cast<long long>(std::floor(ty))) & 1) != 0;
        c = odd ? SceneColour{120, 140, 160} : SceneColour{135, 160, 180};
    }
    // Far away the paving blurs into one dark haze colour.
    return Mix(c, FarGroundColour(), (distance - 4) / 14);
}

bool InLetter(double azimuth, double elevation) {
    if (elevation < kLetterBottom - 0.02 || elevation > kLetterBottom + kLetterHeight + 0.02) return false;
    for (const CompassLetter& letter : kCompassLetters) {
        const double dx = -AngleDifference(azimuth, letter.azimuth);  // letters read left to right
        // Reaching kLetterWidth on each side maps u over [−0.5, 1.5], so strokes at the box edges
        // keep their full half-width.
        if (std::abs(dx) > kLetterWidth) continue;
        const double u = dx / kLetterWidth + 0.5, v = (elevation - kLetterBottom) / kLetterHeight;
        if (DistanceToGlyph(GlyphFor(letter.letter), u, v) < kLetterStroke) return true;
    }
    return false;
}

}  // namespace

SceneColour FarGroundColour() { return {55, 60, 62}; }
SceneColour HillBaseColour() { return {190, 175, 150}; }

bool HorizonClearAt(double azimuth) {
    for (const Building& b : kBuildings)
        if (std::abs(AngleDifference(azimuth, b.azimuth)) < b.halfWidth + 0.02) return false;
    for (const CompassLetter& letter : kCompassLetters)
        if (std::abs(AngleDifference(azimuth, letter.azimuth)) < kLetterWidth) return false;
    return true;
}

SceneColour SceneAt(double azimuth, double elevation) {
    azimuth = WrapAngle(azimuth);
    if (InLetter(azimuth, elevation)) return kLetterColour;
    if (elevation < 0) return Ground(azimuth, elevation);
    for (const Building& b : kBuildings) {
        const double dx = AngleDifference(azimuth, b.azimuth);
        if (std::abs(dx) < b.halfWidth && elevation < b.height) {
            if (b.windows) {
                // This gives six window columns across the width and four rows up the height; v >
                // 0.5 keeps the lowest half-row plain.
                const double u = (dx / b.halfWidth + 1) * 3, v = elevation / b.height * 4;
                const double fu = u - std::floor(u), fv = v - std::floor(v);
                if (fu > 0.3 && fu < 0.7 && fv > 0.35 && fv < 0.75 && v > 0.5) return {110, 75, 55};
            }
            return b.colour;
        }
    }
    const double top = HillTop(azimuth);
    if (elevation < top) return Hills(elevation, top);
    return Sky(azimuth, elevation);
}
