#include "panorama_size.h"

#include "photo_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvato {

namespace {

constexpr double kTwoPi = 6.283185307179586;

bool IsFisheyeKind(int viewType) { return viewType == 1 || viewType == 2; }

// The smaller of two positive bounds; a bound of 0 or less is none.
int TighterBound(int a, int b) {
    if (a <= 0) return b;
    if (b <= 0) return a;
    return std::min(a, b);
}

}  // namespace

PanoramaSize FitPanoramaSize(PanoramaSize natural, PanoramaSize bounds) {
    if (natural.width <= 0 || natural.height <= 0) return {};
    // The factor is bound ÷ side of whichever side is cut the most, kept as a fraction so that the
    // binding side lands exactly on its bound.
    std::int64_t numerator = 1, denominator = 1;
    auto consider = [&](int side, int bound) {
        if (bound > 0 && bound < side && std::int64_t{bound} * denominator < numerator * std::int64_t{side}) {
            numerator = bound;
            denominator = side;
        }
    };
    consider(natural.width, bounds.width);
    consider(natural.height, bounds.height);
    if (numerator == denominator) return natural;
    auto scaled = [&](int side) {
        return static_cast<int>(std::max<std::int64_t>(1, std::int64_t{side} * numerator / denominator));
    };
    return {scaled(natural.width), scaled(natural.height)};
}

PanoramaSize UnboundPanoramaSize(int viewType, int photoWidth, int photoHeight, double radiusRatio) {
    if (photoWidth <= 0 || photoHeight <= 0) return {};
    if (IsFisheyeKind(viewType)) {
        const int a = std::min(photoWidth, photoHeight);
        return {a, a};
    }
    if (viewType != 3 || !std::isfinite(radiusRatio) || radiusRatio >= 1) return {};
    const std::int64_t h2 = photoHeight / 2;
    const std::int64_t width = ((static_cast<std::int64_t>(h2 * kTwoPi) + 15) & ~std::int64_t{15}) / 2;
    // More rows than sixteen times the largest side are never wanted; bounded before truncation.
    const double rows = std::min(h2 * (1 - radiusRatio), double(kMaxPanoramaSide) * 16);
    const std::int64_t height = (static_cast<std::int64_t>(rows) + 15) & ~std::int64_t{15};
    if (width <= 0 || height <= 0) return {};
    return {static_cast<int>(std::min<std::int64_t>(width, kMaxPanoramaSide * 16LL)), static_cast<int>(height)};
}

PanoramaSize ConvertedPanoramaSize(PanoramaSize unbound, PanoramaSize requested, int viewType,
                                   const SizeLimits* limits) {
    PanoramaSize bounds{TighterBound(requested.width, kMaxPanoramaSide),
                        TighterBound(requested.height, kMaxPanoramaSide)};
    if (limits != nullptr && IsFisheyeKind(viewType)) {
        const int side = std::max(limits->first, 1);
        bounds = {std::min(bounds.width, side), std::min(bounds.height, side)};
    } else if (limits != nullptr && viewType == 3 && limits->second > 0) {
        bounds.width = std::min(bounds.width, limits->second);
    }
    return FitPanoramaSize(unbound, bounds);
}

}  // namespace corvato
