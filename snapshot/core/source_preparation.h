// Getting the dialog's sources ready before it shows: a lens photograph without a lens gets the
// fisheye lens delivered beside the library and is converted into a panorama; a panorama is kept;
// an ordinary picture is kept and shown flat. Each then gets its live view.
#pragma once

#include "snapshot_job.h"

#include <string>

class Bitmap24;
class LensImage;
class Panorama;
struct PanoramaView;

namespace snapshot {

inline constexpr const char* kLensProfileFile = "lens.ivl";
inline constexpr const char* kLensLockFile = "LensLock.ini";

// The lens placement of LensLock.ini (section "LensLock"), as fractions of the photograph.
struct LensLockValues {
    double centerX = 0.5;  // from the left
    double centerY = 0.5;  // from the top
    double radius = 1.0;   // of half the shorter side
};
// Reads `folder` + "LensLock.ini"; a missing file, key or a value that is not entirely a finite
// number leaves the default.
LensLockValues ReadLensLock(const std::string& folder);

// The lens placement on a photograph of width × height: centre (width × centerX,
// (1 − centerY) × height) and outer radius radius × min(width, height) / 2, all truncated. False
// when the result is unusable (a radius below 1 or far beyond the photograph, a centre far
// outside it), so absurd settings fail instead of asking for a huge conversion.
struct LensPlacement {
    int centerX = 0;
    int centerY = 0;  // memory rows from the bottom
    int radius = 0;
};
bool PlaceLens(const LensLockValues& values, int width, int height, LensPlacement& placement);

// Records how far a fisheye image circle runs past the photograph's edges in the panorama record;
// sides the circle does not cross keep their values.
void SetShadeRatios(PanoramaView& view, const LensPlacement& placement, int width, int height);

// Prepares `job` for each kind of source (the job takes its own references). False when the
// preparation fails; the dialog then shows 10001 and does not open. `job.libraryFolder` names the
// folder of lens.ivl and LensLock.ini.
bool PrepareFromLensImage(SnapshotJob& job, LensImage* image);
bool PrepareFromPanorama(SnapshotJob& job, Panorama* panorama);
bool PrepareFromPlainPicture(SnapshotJob& job, Bitmap24* picture);

// Fits the live view to a frame of width × height pixels. A panorama job gets a new view renderer
// of that size, drawn, keeping the direction and zoom of the previous one; an ordinary picture's
// shown window takes the frame's aspect. False (the old view kept) without a source, for an empty
// or absurd size, or when the renderer cannot be made. The caller holds the job's mutex once the
// preview runs.
bool ResizeLiveView(SnapshotJob& job, int width, int height);

}  // namespace snapshot
