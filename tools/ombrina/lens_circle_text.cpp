#include "lens_circle_text.h"

#include <cstdio>

namespace {

// Enough digits that the number read back gives the same angle; no trailing zeros.
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

}  // namespace

std::string LensCircleOptions(const LensPlacement& placement, LensKind kind, int photoHeight) {
    // The placement counts rows from the bottom line; the options count them from the top. A centre
    // from a damaged defaults file may be any int: no overflow on the way.
    std::string text = "--center " + std::to_string(placement.centerX) + "," +
                       std::to_string(static_cast<long long>(photoHeight) - 1 - placement.centerY) +
                       " --radius " + std::to_string(placement.radiusOuter);
    if (kind == LensKind::Round)
        text += " --inner " + std::to_string(placement.radiusInner) + " --north " +
                Number(placement.northDirection * 360.0 / 6.283185307179586);
    return text;
}
