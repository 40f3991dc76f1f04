// The lens circle a conversion used, written as the convert options that give it, so that a user
// can copy and correct it.
#pragma once

#include "lens_settings.h"

#include <string>

// "--center X,Y --radius R" and, for a round lens, " --inner R --north DEG": pixels with the origin
// at the top left and y down, north in degrees, on a photograph `photoHeight` pixels high.
std::string LensCircleOptions(const LensPlacement& placement, LensKind kind, int photoHeight);
