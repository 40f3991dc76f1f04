// The one place where "the chosen filter profile" is applied to a photograph: the lens-file dialog
// (preview and acceptance) and the command-line converter both go through here.
#pragma once

#include "corvato_filters.h"

class Bitmap24;

namespace corvato {

// Where the measurement looks: the whole picture (ordinary photograph), a fisheye's disc or a round
// lens's ring. Centre and radii in pixel columns and buffer rows (row 0 = the picture's bottom line).
struct FilterArea {
    enum class Shape { kWholePicture, kFisheyeDisc, kRoundLensRing };
    Shape shape = Shape::kWholePicture;
    int centreX = 0;
    int centreY = 0;
    int radiusInner = 0;  // ring only
    int radiusOuter = 0;  // disc radius, or the ring's outer radius
};

// FilterParams measured over `area` of the picture; all zero for an empty picture or an area that
// chooses no pixel.
FilterParams MeasureFilterArea(const Bitmap24& picture, const FilterArea& area);

// Applies profile `profile` (1 … 16) to the picture with the measurement `params` (fields 3 and 4
// are used; fields 0 … 2 receive the profile's curve values). Profile 0 or any other number leaves
// the picture, zeroes fields 0 … 2 and returns false. Initialises the profile table if needed.
bool ApplyFilterProfile(Bitmap24& picture, int profile, FilterParams& params);

// Measures over `area` of this same picture and applies `profile`. `used`, when given, receives the
// parameters in effect. True when the picture was filtered. (The conversion measures on the reduced
// view picture instead, as the dialog's preview does: see filter_view.h.)
bool FilterWithProfile(Bitmap24& picture, int profile, const FilterArea& area, FilterParams* used = nullptr);

}  // namespace corvato
