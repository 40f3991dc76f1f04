// Turning a lens photograph into an equirectangular panorama picture: the natural panorama size and
// the conversion itself, for the round (ring) lens and the fisheye (disc) lens.
//
// The functions work on plain parameter records so that the lens model classes only copy their
// fields in and call them; nothing here knows the model or profile classes. Every function checks
// its inputs: absurd geometry (non-finite angles, radii out of range, a centre far off the photo, an
// empty photo or picture) gives a failure status and never reads outside the photo.
#pragma once

#include "lens/lens_curve.h"
#include "picture/sample_mode.h"

class Bitmap24;
class ConversionMapCache;
class Panorama;
struct PanoramaView;

// The largest panorama side; 8191 pixels also stand for a full turn in requested sizes.
inline constexpr int kMaxPanoramaSide = 8191;

struct PanoramaSize {
    int width = 0;
    int height = 0;
    bool operator==(const PanoramaSize&) const = default;
};

// What a conversion reports. Only kOk means the picture was written and the angles set; after a
// failure the picture may be half written but the panorama record is unchanged.
enum class ConversionStatus : int {
    kOk = 0,
    kNoPhoto,          // no photograph, or one without pixels
    kNoProfile,        // the lens has no profile (curve is null) or its curve is not built
    kNoPicture,        // the panorama has no picture, or one without pixels
    kZeroSpan,         // a horizontal or vertical angle span is 0
    kAxisOutside,      // fisheye: the angle range does not contain the optical axis
    kBadGeometry,      // non-finite angles, radii or centre out of the usable range
    kOutOfMemory,      // a work table could not be allocated
};
// A short English text for logs and command-line tools.
const char* ConversionStatusText(ConversionStatus status);

// ---------------------------------------------------------------------------------------------
// Round lens

struct RoundProfileParams {
    const LensCurve* curve = nullptr;  // the profile's radius curve; null stands for "no profile"
    double dRadiusRatio = 0.3;         // inner radius / outer radius, for the natural height
    double dAngleAbove = 1.5707963267948966;   // elevation on the inner radius (outer when mirrored)
    double dAngleBelow = -1.5707963267948966;  // elevation on the other radius
    bool bMirror = false;
    bool bDontConvert = false;  // the photograph already is a panorama: only scale it
    double dAngleLeft = 0;      // panorama angles used when no conversion is done
    double dAngleRight = 0;
};

struct RoundLensConversion {
    int ptCenterX = 0;  // ring centre in photo pixels: column, memory row (row 0 = bottom line)
    int ptCenterY = 0;
    int nRadiusInner = 0;
    int nRadiusOuter = 0;
    double dAngleNorthDirection = 1.5707963267948966;  // photo angle that becomes azimuth 0
    double dAngleRight = 0;  // photo angles to unwrap; both 0 mean the full circle
    double dAngleLeft = 0;
    double dAngleAbove = 0;  // elevation range of the panorama
    double dAngleBelow = 0;
    bool bReverseVertical = false;  // turn the result by 180 degrees
    RoundProfileParams profile;
};

// The natural panorama size for a photograph of photoWidth × photoHeight. `requested` is the lens
// record's own requested size (0 = no request); a positive request that is smaller wins. Every side
// is at most kMaxPanoramaSide. (0, 0) without profile, for an empty photo, or when the profile's
// radius ratio leaves no rows.
PanoramaSize GetRoundPanoramaSize(const RoundLensConversion& lens, int photoWidth, int photoHeight,
                                  PanoramaSize requested);

// Converts `photo` into `picture` (already sized by the caller) and sets the angles of `view`.
// In the no-conversion case the four angles of `lens` are replaced by the profile's (the lens
// record copies them back). `threads` > 1 splits the output rows into that many strips; the
// pixels are the same for any count. `maps`, when given, keeps the mapping for the next photograph
// of a batch (conversion_map_cache.h); the pixels are the same with or without it.
[[nodiscard]] ConversionStatus ConvertRoundToPicture(RoundLensConversion& lens, const Bitmap24* photo,
                                                     Bitmap24* picture, PanoramaView& view,
                                                     SampleMode mode, int threads = 1,
                                                     ConversionMapCache* maps = nullptr);
// The same into a panorama object's picture and record.
[[nodiscard]] ConversionStatus ConvertRoundToPanorama(RoundLensConversion& lens, const Bitmap24* photo,
                                                      Panorama* panorama, SampleMode mode,
                                                      int threads = 1, ConversionMapCache* maps = nullptr);

// ---------------------------------------------------------------------------------------------
// Fisheye lens

struct FisheyeProfileParams {
    const LensCurve* curve = nullptr;  // the profile's curve; null stands for "no profile"
    bool curveInUse = false;           // false: the equidistant mapping r = R·θ/θmax
    double dAngleAbove = 1.5707963267948966;  // θmax: angle from the axis on the outer radius
    double dCurveArray[kCurvePoints] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
    bool bDontConvert = false;
    double dAngleLeft = 0;
    double dAngleRight = 0;
};

struct FisheyeLensConversion {
    int ptCenterX = 0;
    int ptCenterY = 0;
    int nRadiusOuter = 0;
    double dAngleNorthDirection = 0;
    double dAngleRight = 0;
    double dAngleLeft = 0;
    double dAngleAbove = 0;
    double dAngleBelow = 0;
    FisheyeProfileParams profile;
};

PanoramaSize GetFisheyePanoramaSize(const FisheyeLensConversion& lens, int photoWidth, int photoHeight,
                                    PanoramaSize requested);

// Always bilinear. In the no-conversion case the four angles of `lens` are replaced (left, right,
// above from the profile, below = −above). The record also gets dRadiusAngle and dCurveArray.
[[nodiscard]] ConversionStatus ConvertFisheyeToPicture(FisheyeLensConversion& lens, const Bitmap24* photo,
                                                       Bitmap24* picture, PanoramaView& view,
                                                       int threads = 1, ConversionMapCache* maps = nullptr);
[[nodiscard]] ConversionStatus ConvertFisheyeToPanorama(FisheyeLensConversion& lens, const Bitmap24* photo,
                                                        Panorama* panorama, int threads = 1,
                                                        ConversionMapCache* maps = nullptr);

// ---------------------------------------------------------------------------------------------
// Helpers for callers

// The size that angle limits ask for: 8191 pixels per full turn across, per half turn up and down;
// (0, 0) when above − below is 0. Widths and heights that come out negative or non-finite are 0.
PanoramaSize RequestedPanoramaSize(double right, double left, double above, double below);

// Worker count for "all cores" (at least 1).
int DefaultConversionThreads();
