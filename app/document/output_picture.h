// Saved and copied pictures are made at a resolution of their own, chosen from a short table; a wide
// strip is cut down to the rows the panorama actually covers.
#pragma once

#include "picture/bitmap.h"
#include "picture/ref_object.h"
#include "record/panorama_view.h"

#include <array>

inline constexpr std::array<int, 4> kOutputResolutions{72, 96, 150, 300};
inline constexpr int kDefaultOutputResolutionIndex = 1;  // 96 dots per inch

// The dots per inch of a table index; 96 for an index outside the table.
int OutputDpiAt(int index);
// The table index of a resolution; the index of 96 for one that is not in the table.
int OutputResolutionIndexOf(int dotsPerInch);

// Rows first … first + count − 1 (memory order, bottom line first) of a strip of the wide view,
// stripWidth × stripHeight with centre elevation `centre`, are where the panorama's lower and upper
// angles fall. False when that band is empty or reaches outside the strip.
struct StripBand {
    int first = 0;
    int count = 0;
};
bool WideStripBand(const PanoramaView& view, int stripWidth, int stripHeight, double centre, StripBand& band);

// The part of `strip` the panorama covers, as a new picture; the whole strip (one more reference to
// it) when the band is empty or would reach outside it. Null without a strip.
Ref<Bitmap24> CutWideStripBand(Bitmap24* strip, const PanoramaView& view, double centre);
