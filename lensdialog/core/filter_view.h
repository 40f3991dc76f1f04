// The view picture: the photograph reduced to a fixed size, on which the filter's parameters are
// measured and the filter is previewed. The dialog's preview and the conversion (dialog and
// command-line tool alike) measure on this same picture, so that one photograph with one lens,
// filter and rotation always gives one panorama, whatever the size of the dialog's window.
#pragma once

#include "filter_step.h"
#include "picture/bitmap.h"

namespace corvato {

struct LensPhotoState;

// The view picture's longer side; smaller photographs are taken at their own size.
inline constexpr int kViewPictureSide = 1024;

// Scales `source` into the whole of `destination`: bilinear when enlarging in either direction, area
// average when shrinking in both.
void DrawScaled(Bitmap24& destination, const Bitmap24& source);

// The photograph reduced so that its longer side is at most kViewPictureSide, proportions kept
// (each side at least 1). Null when memory runs out.
Ref<Bitmap24> MakeViewPicture(const Bitmap24& photo);

// The view picture of the photograph `state` holds: made from its unfiltered copy the first time it
// is asked for and kept with the state, so that the preview and every conversion of one photograph
// share it. Null without a photograph or memory.
Ref<Bitmap24> ViewPictureOf(LensPhotoState& state);

// The lens circle or ring of `state` (photo pixels) carried over to a view picture of
// viewWidth × viewHeight; the whole picture for an ordinary or unconverted photograph.
FilterArea ViewPictureArea(const LensPhotoState& state, int viewWidth, int viewHeight);

// The filter parameters measured on `viewPicture` over the lens area of `state`.
FilterParams MeasureOnViewPicture(const Bitmap24& viewPicture, const LensPhotoState& state);

}  // namespace corvato
