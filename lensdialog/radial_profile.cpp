/*
 * Builds a radial brightness profile around a centre that may lie outside the picture.
 * RadialBinCount sizes the output from the farthest corner. RadialProfile keeps working sums only
 * from the nearest pixel's bin outwards, spreads each pixel's value channel over two neighbouring
 * bins, then writes every bin as a percentage. The caller must pass `values` with room for
 * RadialBinCount entries.
 */
#include "radial_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace corvato {
namespace {

double Distance(std::int64_t dx, std::int64_t dy) {
    // With at most kMaxRadialBins bins, |dx| and |dy| stay below 2^22 and dx² + dy² is exact.
    return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

}  // namespace

std::int64_t RadialBinCount(const PictureBits& picture, int cx, int cy) {
    // Largest horizontal distance to an edge column: width 100 and cx 30 give max(30, |30 − 99|) =
    // 69.
    const std::int64_t dxFar = std::max<std::int64_t>(std::abs(std::int64_t{cx}), std::abs(std::int64_t{cx} - (picture.width - 1)));
    const std::int64_t dyFar = std::max<std::int64_t>(std::abs(std::int64_t{cy}), std::abs(std::int64_t{cy} - (picture.height - 1)));
    if (dxFar >= kMaxRadialBins || dyFar >= kMaxRadialBins) return -1;
    // The farthest corner is the one with both the largest |dx| and the largest |dy|.
    const std::int64_t bins = static_cast<std::int64_t>(Distance(dxFar, dyFar)) + 2;
    return bins > kMaxRadialBins ? -1 : bins;
}

bool RadialProfile(const PictureBits& picture, int cx, int cy, int* values, int& lastValue) {
    // Cleared first so a refused call leaves 0 here.
    lastValue = 0;
    const std::int64_t bins = RadialBinCount(picture, cx, cy);
    if (bins < 0 || values == nullptr) return false;
    // Bins below the nearest pixel's distance get no weight; only the rest need working sums.
    const std::int64_t nearX = std::clamp<std::int64_t>(cx, 0, picture.width - 1);
    const std::int64_t nearY = std::clamp<std::int64_t>(cy, 0, picture.height - 1);
    // 0 when the centre lies inside the picture. For cx = −10 with cy inside, the nearest pixel is
    // (0, cy), so firstBin = 10. No pixel's k falls below this, so `at` is never negative.
    const std::int64_t firstBin = static_cast<std::int64_t>(Distance(cx - nearX, cy - nearY));
    const std::size_t span = static_cast<std::size_t>(bins - firstBin);
    std::unique_ptr<double[]> sum(new (std::nothrow) double[span]());
    std::unique_ptr<double[]> weight(new (std::nothrow) double[span]());
    if (!sum || !weight) return false;

    for (int i = 0; i < picture.height; ++i) {
        const std::uint8_t* row = picture.Row(i);
        for (int j = 0; j < picture.width; ++j) {
            const double d = Distance(std::int64_t{cx} - j, std::int64_t{cy} - i);
            const std::int64_t k = static_cast<std::int64_t>(d);
            const double phi = d - static_cast<double>(k);
            const std::uint8_t* px = row + 3 * j;
            // The value channel is the largest of the three bytes, scaled to 0…1.
            const double v = std::max({px[0], px[1], px[2]}) / 255.0;
            const std::size_t at = static_cast<std::size_t>(k - firstBin);
            // A pixel at d = 4.3 gives 0.7 of its value and weight to bin 4 and 0.3 to bin 5.
            sum[at] += v * (1.0 - phi);
            weight[at] += 1.0 - phi;
            sum[at + 1] += v * phi;
            weight[at + 1] += phi;
        }
    }
    for (std::int64_t k = 0; k < bins; ++k) {
        int value = 0;
        if (k >= firstBin) {
            const std::size_t at = static_cast<std::size_t>(k - firstBin);
            // The weighted mean is truncated to a whole percent, 0…100.
            if (weight[at] > 0.0) value = static_cast<int>(sum[at] / weight[at] * 100.0);
        }
        values[k] = value;
    }
    lastValue = values[bins - 1];
    return true;
}

}  // namespace corvato
