#include "lens_fit.h"

#include <algorithm>
#include <cmath>

namespace corvato {

namespace {

// Fisheye circles are often meant to run off the photograph (a 190° lens on a 3:2 sensor keeps
// about nine tenths of its disc); less than half on the picture is a circle in the wrong place.
constexpr double kSmallestShare = 0.5;
// Lens photographs are square to 3:2; a picture twice as wide as high is a converted panorama.
constexpr double kPanoramaShape = 1.8;
// Points sampled across the circle along each axis.
constexpr int kSamples = 256;

}  // namespace

double LensImageShareOnPhoto(const LensPlacement& placement, LensKind kind, int width, int height) {
    const double outer = placement.radiusOuter;
    if (outer <= 0 || width <= 0 || height <= 0) return 0;
    const double inner = kind == LensKind::Round ? std::clamp<double>(placement.radiusInner, 0, outer) : 0;
    long long inside = 0, all = 0;
    for (int i = 0; i < kSamples; ++i) {
        const double dy = ((i + 0.5) / kSamples * 2 - 1) * outer;
        for (int k = 0; k < kSamples; ++k) {
            const double dx = ((k + 0.5) / kSamples * 2 - 1) * outer;
            const double distance = std::hypot(dx, dy);
            if (distance > outer || distance < inner) continue;
            ++all;
            const double x = placement.centerX + dx, y = placement.centerY + dy;
            inside += x >= 0 && x < width && y >= 0 && y < height;
        }
    }
    return all == 0 ? 0 : double(inside) / double(all);
}

std::vector<std::string> LensFitWarnings(const LensPlacement& placement, LensKind kind, int width, int height) {
    std::vector<std::string> warnings;
    if (kind == LensKind::Ordinary || width <= 0 || height <= 0) return warnings;
    if (std::max(width, height) >= kPanoramaShape * std::min(width, height))
        warnings.push_back("the photograph is " + std::to_string(width) + "×" + std::to_string(height) +
                           ", shaped like a panorama that is already converted rather than like a lens "
                           "photograph; a converted panorama wants a lens that takes it as it is "
                           "(see 'ombrina lenses')");
    const double share = LensImageShareOnPhoto(placement, kind, width, height);
    if (share < kSmallestShare)
        warnings.push_back("only " + std::to_string(static_cast<int>(share * 100)) +
                           "% of the lens circle lies on the photograph; correct it with --center and --radius");
    return warnings;
}

}  // namespace corvato
