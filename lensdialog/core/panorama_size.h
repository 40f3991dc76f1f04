// How large a converted panorama is made. The lens's angle limits bound each side on its own
// (8191 pixels a full turn across, a half turn up and down), and the dialog's take-in limits bound
// the longer side (fisheye) or the width (round lens); cutting one side alone would stretch the
// pixels (a 12000-pixel fisheye photograph through a 180° lens would give 4095 × 8191), so every
// bound scales both sides by one factor.
#pragma once

#include "lens/lens_conversion.h"

namespace corvato {

struct SizeLimits;

// `natural` scaled by the largest factor (at most 1) with which neither side exceeds its bound; a
// bound of 0 or less bounds nothing. The side that binds gets exactly its bound, the other
// side × bound ÷ binding side (whole pixels, at least 1). An empty `natural` stays empty.
PanoramaSize FitPanoramaSize(PanoramaSize natural, PanoramaSize bounds);

// The panorama a converting lens would give a photo of photoWidth × photoHeight before any bound:
// a fisheye's square of the photo's shorter side; a round lens's unrolled ring (half the
// circumference at half the photo height across, that half height less the inner part up),
// rounded as the engine rounds its natural size. Empty for other kinds or a radius ratio that
// leaves no rows.
PanoramaSize UnboundPanoramaSize(int viewType, int photoWidth, int photoHeight, double radiusRatio);

// The size to convert into: `unbound` fitted into the lens's requested size (0 sides: none), the
// largest panorama side and, when `limits` is given, the take-in limits of the lens kind.
PanoramaSize ConvertedPanoramaSize(PanoramaSize unbound, PanoramaSize requested, int viewType,
                                   const SizeLimits* limits);

}  // namespace corvato
