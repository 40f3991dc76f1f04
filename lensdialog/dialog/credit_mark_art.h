// The credit mark's picture: the name "Ombrina" beside a small lens emblem, white with a soft dark
// edge so that it reads on light and dark photographs alike. Drawn once, when a conversion needs
// it; StampCreditMark (credit_mark.h) lays it over the panorama.
#pragma once

#include "picture/bitmap.h"

#include <QRect>

namespace corvato {

inline constexpr int kCreditMarkWidth = 680;
inline constexpr int kCreditMarkHeight = 260;

// Where the name and the emblem lie in the mark, in picture terms (y from the top).
inline constexpr QRect kCreditMarkNameBox{250, 40, 410, 150};
inline constexpr QRect kCreditMarkEmblemBox{30, 30, 200, 200};

// A new 680 × 260 32-bit picture with straight (not premultiplied) alpha, as the blend expects:
// transparent around the drawing. Null when memory runs out.
Ref<Bitmap32> DrawCreditMark();

}  // namespace corvato
