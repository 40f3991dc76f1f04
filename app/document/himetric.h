// Object sizes are kept in HIMETRIC units (0.01 mm); bitmaps are made in pixels at a resolution.
#pragma once

inline constexpr double kInchesPerMillimetre = 0.03937007874015748;

// Truncated to an integer, as sizes are.
inline int HimetricToPixels(double himetric, double dpi) {
    return static_cast<int>(dpi * kInchesPerMillimetre * himetric * 0.01);
}
inline int PixelsToHimetric(double pixels, double dpi) {
    return static_cast<int>(pixels * 100 / (dpi * kInchesPerMillimetre));
}
