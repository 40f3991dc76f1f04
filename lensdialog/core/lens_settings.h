// Per-lens placement of the lens circle, kept as fractions of the photograph so that it fits any
// photograph size: its defaults file beside the lens information file, its 44-byte stored form,
// and the arithmetic that turns it into pixels and back.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct LensSettings {
    std::int32_t tag = 0;        // carried along unchanged
    double centerX = 0.5;        // centre column ÷ photo width
    double centerY = 0.5;        // 1 − centre row ÷ photo height
    double innerRadius = 0.0;    // inner radius ÷ half the photo's shorter side
    double outerRadius = 1.0;    // outer radius ÷ half the photo's shorter side
    double northDirection = 1.5707963267948966;
};

// The lens circle in photo pixels (rows in memory order, counted from the bottom line).
struct LensPlacement {
    int centerX = 0;
    int centerY = 0;
    int radiusInner = 0;
    int radiusOuter = 0;
    double northDirection = 1.5707963267948966;
};

enum class LensKind { Ordinary = 0, Fisheye = 1, FisheyeAlt = 2, Round = 3 };

// The defaults file of a lens information file: the same path with the extension ".ini".
std::string LensDefaultsPath(const std::string& lensInfoPath);

// Built-in defaults overlaid with the "LensLock" section of the defaults file; a value that is
// not a complete finite number keeps its default.
LensSettings LoadLensDefaults(const std::string& lensInfoPath);

inline constexpr std::size_t kLensSettingsBytes = 44;
// Little-endian: tag, centre x, centre y, inner, outer, north (8-byte doubles from offset 4).
std::array<std::uint8_t, kLensSettingsBytes> EncodeLensSettings(const LensSettings& settings);
// Fills the fields the data covers (4, 12, 20, 28, 36, 44 bytes); true only for a complete value.
// Fields that are not finite numbers are not taken.
bool DecodeLensSettings(const std::uint8_t* data, std::size_t size, LensSettings& settings);

// Places the lens circle on a width × height photograph. The outer fraction is limited to the
// photograph's half diagonal; a round lens gets an inner fraction of at least 0.1 (and, when that
// was raised, an outer fraction below 0.2 becomes the half diagonal).
LensPlacement PlaceLens(const LensSettings& settings, int width, int height, LensKind kind);

// The settings that describe a placement on a width × height photograph; fields the kind does not
// use (inner radius and north for a fisheye) are taken from `previous`.
LensSettings CaptureLensSettings(const LensPlacement& placement, int width, int height, LensKind kind,
                                 const LensSettings& previous);
