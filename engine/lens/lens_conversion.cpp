/*
 * Holds the small helpers shared by the round and fisheye conversions, plus the public status
 * texts, the size asked for by angle limits and the default worker count. The size helpers follow
 * a fixed order. A natural size comes first, either the photo's own through DontConvertSize or one
 * built by a lens. ApplyRequestAndCap then lets a smaller positive request win and caps both sides
 * to kMaxPanoramaSide.
 */
#include "lens/lens_conversion.h"

#include "picture/bitmap.h"
#include "lens/lens_conversion_common.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace lens_conversion_detail {

// For finite x the result lies in [0, 2π); e.g. x = −1 gives floor(−1 / 2π) = −1, so −1 + 2π ≈
// 5.283.
double WrapTwoPi(double x) { return x - std::floor(x / kTwoPi) * kTwoPi; }

PixelRows RowsOf(const Bitmap24* picture) {
    // Callers test the returned rows for null to tell a missing or pixel-less picture from a
    // usable one.
    if (picture == nullptr || picture->GetRows() == nullptr || picture->Width() <= 0 || picture->Height() <= 0)
        return {};
    return {picture->GetRows(), picture->Width(), picture->Height()};
}

bool AllFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Example: centre (−10, 5), w = h = 100 gives dx = 10, dy = 0, so any radius of at least 10
// touches. Coordinates are widened to long long before the differences are taken.
bool CircleTouchesPhoto(long long cx, long long cy, long long radius, int w, int h) {
    // Distance from the centre to the nearest pixel of the photo rectangle [0, w−1] × [0, h−1].
    const long long dx = cx < 0 ? -cx : (cx > w - 1 ? cx - (w - 1) : 0);
    const long long dy = cy < 0 ? -cy : (cy > h - 1 ? cy - (h - 1) : 0);
    const double distance = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
    return distance <= static_cast<double>(radius);
}

// Example: 16000 × 4000 becomes 8191 × (4000 · 8191 / 16000) = 8191 × 2047. The final max keeps an
// extreme strip such as 100000 × 1, whose height scales to 0, at one pixel.
PanoramaSize DontConvertSize(int photoWidth, int photoHeight) {
    long long w = photoWidth, h = photoHeight;
    if (w <= 0 || h <= 0) return {};
    if (w > kMaxPanoramaSide) {
        h = h * kMaxPanoramaSide / w;
        w = kMaxPanoramaSide;
    }
    if (h > kMaxPanoramaSide) {
        // After the first step w is 8191 here unless the photo was narrow, and this is then 8191² / h.
        w = w * kMaxPanoramaSide / h;
        h = kMaxPanoramaSide;
    }
    return {static_cast<int>(std::max(w, 1LL)), static_cast<int>(std::max(h, 1LL))};
}

// Example: natural 3000 × 3000 with request 5000 × 1000 gives 3000 × 1000. A larger or
// non-positive request side is ignored, and a non-positive natural side gives (0, 0).
PanoramaSize ApplyRequestAndCap(PanoramaSize natural, PanoramaSize requested) {
    PanoramaSize size = natural;
    if (requested.width > 0 && requested.width < size.width) size.width = requested.width;
    if (requested.height > 0 && requested.height < size.height) size.height = requested.height;
    size.width = std::min(size.width, kMaxPanoramaSide);
    size.height = std::min(size.height, kMaxPanoramaSide);
    if (size.width <= 0 || size.height <= 0) return {};
    return size;
}

}  // namespace lens_conversion_detail

using namespace lens_conversion_detail;

const char* ConversionStatusText(ConversionStatus status) {
    switch (status) {
        case ConversionStatus::kOk: return "converted";
        case ConversionStatus::kNoPhoto: return "no photograph";
        case ConversionStatus::kNoProfile: return "no lens profile";
        case ConversionStatus::kNoPicture: return "no panorama picture";
        case ConversionStatus::kZeroSpan: return "an angle span is zero";
        case ConversionStatus::kAxisOutside: return "the angle range does not contain the lens axis";
        case ConversionStatus::kBadGeometry: return "the lens geometry is not usable";
        case ConversionStatus::kOutOfMemory: return "out of memory";
    }
    return "unknown conversion status";
}

PanoramaSize RequestedPanoramaSize(double right, double left, double above, double below) {
    const double vertical = above - below;
    if (vertical == 0 || !AllFinite({right, left, above, below})) return {};
    double horizontal = left - right;
    // A span of 0 or less, including left == right, is taken as wrapping through 2π. Example:
    // right = 5.5, left = 0.5 gives −5 + 2π ≈ 1.283, so the width is about 1.283 · 8191 / 2π ≈
    // 1672.
    if (!(horizontal > 0)) horizontal += kTwoPi;
    auto toSide = [](double v) {
        // Beyond the largest side the exact value no longer matters: every caller caps it.
        if (!(v > 0)) return 0;
        return static_cast<int>(std::min(v, 1e9));
    };
    return {toSide(horizontal * kMaxPanoramaSide / kTwoPi), toSide(vertical * kMaxPanoramaSide / 3.141592653589793)};
}

// hardware_concurrency may report 0 when the count is unknown, which falls back to one worker;
// larger counts are capped at 64.
int DefaultConversionThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(std::min(n, 64u));
}
