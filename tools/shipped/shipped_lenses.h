// The lens information files shipped beside the programs, and the sample photographs made for
// them: one table, so that every sample photograph matches its lens's defaults exactly.
#pragma once

#include "lens/lens_profile.h"

#include <string>

// How a fisheye maps the angle from its axis onto the radius of its image circle.
enum class LensProjection { Equidistant, Equisolid, Stereographic, Orthographic };

// A lens information file and its defaults as they are written: the shipped ones below, and the
// ones the command-line tool makes for a user's lens (without a sample photograph).
struct ShippedLens {
    const char* file;          // lens information file name
    const char* name;          // szLensName
    int viewType;              // nViewType: 0 ordinary, 1 or 2 fisheye, 3 round
    bool dontConvert;          // bDontConvert
    // Profile: round lenses use the ring fields, fisheyes the rim angle and visible limits.
    double radiusRatio;        // round: inner / outer radius
    double angleAbove;         // round: elevation on the inner radius; fisheye: rim angle from the axis
    double angleBelow;         // round: elevation on the outer radius
    LensProjection projection; // fisheye: the curve values follow it; round lenses keep the straight curve
    bool mirror;               // round: bMirror, the lower elevation lies on the inner radius
    // Defaults file ("LensLock" section): fractions of the photograph.
    double centerX, centerY, innerRadius, outerRadius;
    // The sample photograph made for this lens.
    const char* sampleFile;
    int sampleWidth, sampleHeight;
};

inline constexpr double kShippedPi = 3.141592653589793;

inline constexpr ShippedLens kShippedLenses[] = {
    {"round-360.ivl", "全方位ミラーレンズ RM-360", 3, false, 0.3, 30 * kShippedPi / 180, -45 * kShippedPi / 180,
     LensProjection::Equidistant, false,
     0.5, 0.5, 0.29, 0.94, "全方位ミラーレンズ.jpg", 3000, 2250},
    {"fisheye-180.ivl", "広角魚眼レンズ 180° 等距離射影", 1, false, 0, kShippedPi / 2, 0,
     LensProjection::Equidistant, false, 0.5, 0.5, 0.0, 0.97, "魚眼レンズ180度.jpg", 2400, 1800},
    {"fisheye-190-equisolid.ivl", "魚眼レンズ 190° 等立体角射影 (全周が写真からはみ出す)", 2, false, 0,
     95 * kShippedPi / 180, 0, LensProjection::Equisolid, false, 0.5, 0.5, 0.0, 1.25, "魚眼レンズ190度.jpg", 3000, 2000},
    {"fisheye-panorama.ivl", "魚眼パノラマ画像 (変換済み)", 1, true, 0, kShippedPi / 2, 0,
     LensProjection::Equidistant, false, 0.5, 0.5, 0.0, 1.0, "変換済みパノラマ.jpg", 4096, 2048},
    {"standard.ivl", "標準レンズ", 0, false, 0, kShippedPi / 2, 0, LensProjection::Equidistant, false,
     0.5, 0.5, 0.0, 1.0, "標準レンズ.jpg", 1600, 1200},
};

// The profile document of a lens, with its extra keys (szURL, nViewType, bDontConvert), written in
// Shift_JIS through a temporary file and a rename. 0, or the Windows error code of the failure.
int SaveLensInformationFile(const ShippedLens& lens, const std::string& path);
// Its defaults file ("LensLock" section), written the same way.
int SaveLensDefaultsFile(const ShippedLens& lens, const std::string& path);
// The same, true on success.
bool WriteLensInformationFile(const ShippedLens& lens, const std::string& path);
bool WriteLensDefaultsFile(const ShippedLens& lens, const std::string& path);

// The fisheye profile and defaults that the snapshot library reads ("lens.ivl", "LensLock.ini").
bool WriteSnapshotLensFiles(const std::string& folder);

// The curve values of a lens: the straight line for round lenses, else its projection's.
void ShippedCurve(const ShippedLens& lens, double values[kCurvePoints]);
// The radius, as a fraction of the image circle's, at the angle fractions 0, 0.1, …, 1 of the rim
// angle (radians from the axis). Orthographic needs a rim angle of at most π/2 and stereographic one
// below π: beyond them the radius no longer grows with the angle.
void ProjectionCurve(LensProjection projection, double rimAngle, double values[kCurvePoints]);
