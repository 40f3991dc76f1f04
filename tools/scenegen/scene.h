// The outdoor test scene: sky with a gradient and a sun, distant hills, paved ground, a few
// buildings and a post, and the compass letters N, E, S, W standing on the horizon.
//
// Directions are (azimuth, elevation) in radians. Azimuth 0 is north and azimuth grows to the
// left as seen by a viewer standing in the scene (west at π/2, south at π, east at 3π/2), so an
// equirectangular picture of it reads N, E, S, W from left to right when its columns run from
// larger to smaller azimuths, as the panorama pictures of this system do.
#pragma once

struct SceneColour {
    float blue = 0, green = 0, red = 0;  // 0 … 255
};

struct CompassLetter {
    char letter;
    double azimuth;
};
inline constexpr double kScenePi = 3.141592653589793;
inline constexpr CompassLetter kCompassLetters[] = {
    {'N', 0.0}, {'W', kScenePi / 2}, {'S', kScenePi}, {'E', 3 * kScenePi / 2}};

// The letters' box on the horizon: its height, width and bottom elevation (radians).
inline constexpr double kLetterHeight = 0.10;
inline constexpr double kLetterWidth = 0.075;
inline constexpr double kLetterBottom = 0.02;
inline constexpr double kLetterStroke = 0.12;  // stroke half-width in letter-box units
// The letters' colour, chosen to appear nowhere else in the scene.
inline constexpr SceneColour kLetterColour{190, 30, 225};

SceneColour SceneAt(double azimuth, double elevation);

// Ground colour just below the horizon and hill colour just above it (for horizon detection).
SceneColour FarGroundColour();
SceneColour HillBaseColour();
// True when no building, post or letter stands at this azimuth (the horizon is clear there).
bool HorizonClearAt(double azimuth);
