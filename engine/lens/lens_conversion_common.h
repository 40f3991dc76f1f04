// Small helpers shared by the round and fisheye conversions.
#pragma once

#include "lens/lens_conversion.h"
#include "lens/lens_conversion_kernels.h"

class Bitmap24;

namespace lens_conversion_detail {

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kHalfPi = 1.5707963267948966;

// x mod 2π as x − floor(x / 2π)·2π.
double WrapTwoPi(double x);

// The rows of a picture that has pixels, or an empty record.
PixelRows RowsOf(const Bitmap24* picture);

// True when every value is finite.
bool AllFinite(std::initializer_list<double> values);

// True when a circle of `radius` around (cx, cy) reaches at least one pixel of a w × h photo.
bool CircleTouchesPhoto(long long cx, long long cy, long long radius, int w, int h);

// The size of a photograph taken over as it is (no conversion), capped to the largest side.
PanoramaSize DontConvertSize(int photoWidth, int photoHeight);

// Applies a positive requested size that is smaller, then the largest side.
PanoramaSize ApplyRequestAndCap(PanoramaSize natural, PanoramaSize requested);

}  // namespace lens_conversion_detail
