// What every renderer checks first when it is given a panorama: that it has a picture, finite
// angles and a real vertical range, and how many radians its picture spans each way.
#pragma once

#include <initializer_list>

class Panorama;

namespace view_math {

// Panorama pixels per radian beyond this are not a picture anybody made; refusing them keeps every
// fixed-point value far inside 64 bits.
inline constexpr double kMaxPixelsPerRadian = 16777216.0;

bool AllFinite(std::initializer_list<double> values);

struct PanoramaSpans {
    double horizontal = 0;    // radians across the picture; 2π for a full circle
    bool fullCircle = false;  // the record's left and right angles are one direction
    double vertical = 0;      // radians from the bottom row to the top row
};

// The spans of `panorama`'s picture, or false when it cannot be shown: no picture or an empty one,
// angles (with the record's visible angles and `alsoFinite`) that are not finite numbers, no
// vertical range, or a picture denser than kMaxPixelsPerRadian.
bool MeasurePanorama(const Panorama* panorama, PanoramaSpans& spans, std::initializer_list<double> alsoFinite = {});

}  // namespace view_math
