// Whether a lens circle suits the photograph it is placed on: a circle mostly off the picture, or
// a picture shaped like a finished panorama, converts into mostly black or nonsense, and the user
// should hear so before wondering at the result.
#pragma once

#include "lens_settings.h"

#include <string>
#include <vector>

namespace corvato {

// The share (0 … 1) of the lens image that lies on a width × height photograph: the disc of the
// outer radius, less the inner disc for a round lens. Positions are those of LensPlacement (rows
// counted from the bottom), which does not matter for the share. 0 for an empty circle or photograph.
double LensImageShareOnPhoto(const LensPlacement& placement, LensKind kind, int width, int height);

// Plain sentences saying what does not fit; none when the circle suits the photograph. Only for
// lenses that convert (fisheye and round kinds).
std::vector<std::string> LensFitWarnings(const LensPlacement& placement, LensKind kind, int width, int height);

}  // namespace corvato
