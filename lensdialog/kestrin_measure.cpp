/*
 * Counts the chosen pixels at each value V, the largest of a pixel's three bytes, over the whole
 * picture, a clipped disc or a ring. MeasureValueCounts then rescales those counts to a total near
 * 25600 and reads the black point, white margin and automatic curve values from the scaled bins. A
 * counting function and MeasureValueCounts must be given the same pixels: the chosen count it
 * returns is the divisor used for the rescaling.
 */
#include "kestrin_measure.h"

#include "corvato_filters.h"

#include <algorithm>
#include <cmath>

namespace corvato {
namespace {

// The histogram is normalised to this total; the one-percent tails are read against it.
constexpr int kScaledTotal = 25600;
// The tail threshold in scaled units, just under one percent of 25600.
constexpr int kTail = 255;

inline unsigned ValueOf(const std::uint8_t* px) { return std::max<unsigned>(px[2], std::max<unsigned>(px[1], px[0])); }

void CountSpan(const std::uint8_t* row, std::int64_t begin, std::int64_t end, ValueCounts& counts) {
    // Reads columns begin to end − 1 of one row, three bytes per pixel; the callers clip these
    // bounds to the row first.
    for (std::int64_t x = begin; x < end; ++x) ++counts[ValueOf(row + 3 * x)];
}

}  // namespace

std::uint64_t CountValuesWhole(const PictureBits& picture, ValueCounts& counts) {
    counts.fill(0);
    for (int y = 0; y < picture.height; ++y) CountSpan(picture.Row(y), 0, picture.width, counts);
    return static_cast<std::uint64_t>(picture.width) * static_cast<std::uint64_t>(picture.height);
}

std::uint64_t CountValuesDisc(const PictureBits& picture, int cx, int cy, int r, ValueCounts& counts) {
    counts.fill(0);
    if (r <= 0) return 0;
    std::uint64_t chosen = 0;
    const std::int64_t first = std::max<std::int64_t>(std::int64_t{cy} - r, 0);
    const std::int64_t last = std::min<std::int64_t>(std::int64_t{cy} + r, picture.height);
    const std::int64_t r2 = std::int64_t{r} * r;
    for (std::int64_t i = first; i < last; ++i) {
        const std::int64_t dy = i - cy;
        // s is the half-width of the chord in this row, and both ends are truncated. For example,
        // with cx = 10 and r = 5, the centre row has s = 5 and counts columns 5 to 14; three rows
        // away s = 4, giving columns 6 to 13.
        const double s = std::sqrt(static_cast<double>(r2 - dy * dy));
        const std::int64_t begin = std::max<std::int64_t>(static_cast<std::int64_t>(cx - s), 0);
        const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(cx + s), picture.width);
        // A chord that lies wholly outside the picture's columns adds nothing to the count.
        if (begin >= end) continue;
        CountSpan(picture.Row(static_cast<int>(i)), begin, end, counts);
        chosen += static_cast<std::uint64_t>(end - begin);
    }
    return chosen;
}

std::uint64_t CountValuesRing(const PictureBits& picture, int cx, int cy, int rInner, int rOuter, ValueCounts& counts) {
    counts.fill(0);
    if (rOuter <= 0 || rInner >= rOuter) return 0;
    std::uint64_t chosen = 0;
    // |dx|, |dy| ≤ rOuter < 2^31 inside the clipped square, so the squared distance fits 63 bits.
    const std::int64_t outer2 = std::int64_t{rOuter} * rOuter;
    // A negative inner radius becomes −1, so d2 > inner2 also holds at the centre, where d2 = 0.
    const std::int64_t inner2 = rInner < 0 ? -1 : std::int64_t{rInner} * rInner;
    const std::int64_t top = std::max<std::int64_t>(std::int64_t{cy} - rOuter, 0);
    // Unlike the disc, this square is inclusive at both ends, hence height − 1 and width − 1. Both
    // distance tests are strict: with rInner = 2 and rOuter = 3, only squared distances 5 to 8
    // count.
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{cy} + rOuter, picture.height - 1);
    const std::int64_t left = std::max<std::int64_t>(std::int64_t{cx} - rOuter, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{cx} + rOuter, picture.width - 1);
    for (std::int64_t i = top; i <= bottom; ++i) {
        const std::uint8_t* row = picture.Row(static_cast<int>(i));
        const std::int64_t dy2 = (i - cy) * (i - cy);
        for (std::int64_t j = left; j <= right; ++j) {
            const std::int64_t d2 = (j - cx) * (j - cx) + dy2;
            if (d2 > inner2 && d2 < outer2) {
                ++counts[ValueOf(row + 3 * j)];
                ++chosen;
            }
        }
    }
    return chosen;
}

std::array<int, 256> ScaleValueCounts(const ValueCounts& counts, std::uint64_t pixelCount) {
    std::array<int, 256> bins{};
    if (pixelCount == 0) return bins;
    // Each bin becomes count · 25600 / pixelCount, rounded half up. For example, a bin of 3 out of
    // 100 pixels becomes 768.
    const double perPixel = static_cast<double>(kScaledTotal) / static_cast<double>(pixelCount);
    for (int k = 0; k < 256; ++k) bins[k] = static_cast<int>(perPixel * static_cast<double>(counts[k]) + 0.5);
    return bins;
}

FilterParams MeasureValueCounts(const ValueCounts& counts, std::uint64_t pixelCount) {
    FilterParams out{};
    if (pixelCount == 0) return out;
    const std::array<int, 256> bins = ScaleValueCounts(counts, pixelCount);

    // Black point: the first bin at which the darkest one percent is reached.
    int black = 255;
    // Bins are summed from the dark end. For example, if bins[0] = 200 and bins[1] = 100, the sum
    // first reaches 255 at k = 1, so black = 1 and blackPoint = 1 · 100 / 256 = 0.
    for (int k = 0, sum = 0; k < 256; ++k) {
        sum += bins[k];
        if (sum >= kTail) {
            black = k;
            break;
        }
    }
    // White point: drop top bins until no more than 99 % (of 25500) remains.
    int remaining = 0;
    for (int k = 0; k < 256; ++k) remaining += bins[k];
    int removed = 0;
    while (remaining > 25500 - kTail && removed < 256) remaining -= bins[255 - removed++];
    const int white = 255 - removed;
    if (black <= white) {
        // Conversion to percent truncates: a black bin of 26 gives 26 · 100 / 256 = 10.
        out.blackPoint = black * 100 / 256;
        out.whiteMargin = (255 - white) * 100 / 256;
    } else {
        // The tails overlap (a nearly flat picture): split the difference.
        const int middle = (black - white + 255) / 2;
        out.blackPoint = (middle - 1) * 100 / 256;
        out.whiteMargin = middle * 100 / 256;
    }

    // Automatic curve values from the share of deep shadows (bins 0 … 31) and bright highlights
    // (241 … 255) and from where the median of each lies.
    int dark = 0;
    for (int k = 0; k <= 31; ++k) dark += bins[k];
    int bright = 0;
    for (int k = 241; k <= 255; ++k) bright += bins[k];
    int darkMedian = 0;
    for (int k = 0, sum = 0; k <= 31; ++k) {
        sum += bins[k];
        // With no shadow pixels, dark is 0 and the test holds at once, so the median stays at bin
        // 0. The bright median likewise stays at 255 when bright is 0.
        if (sum >= dark / 2) {
            darkMedian = k;
            break;
        }
    }
    int brightMedian = 0;
    for (int k = 255, sum = 0; k >= 241; --k) {
        sum += bins[k];
        if (sum >= bright / 2) {
            brightMedian = k;
            break;
        }
    }
    int e = 0, f = 0, g = 0, h = 0;
    if (out.blackPoint < 32) {
        // These shadow values are computed only when the black point is below 32; otherwise e and
        // f stay 0. The share reaches the cap of 256 once dark is about 45 % of the scaled total.
        e = std::min(256, static_cast<int>(dark / 25600.0 * 563.2));
        // For example, darkMedian 0 gives 100 · 2.56 = 256, and darkMedian 16 gives 50 · 2.56 =
        // 128.
        f = std::min(256, static_cast<int>((100 - darkMedian * 100 / 32) * 2.56));
    }
    if (out.whiteMargin < 16) {
        g = std::min(150, static_cast<int>(bright / 25600.0 * 563.2));
        // For example, brightMedian 255 gives (100 − 6) · 1.536 = 144, and brightMedian 241 gives
        // (100 − 93) · 1.536 = 10.
        h = std::min(256, static_cast<int>((100 - (256 - brightMedian) * 100 / 16) * 1.536));
    }
    // When both shares are 10 or less on the 0 … 256 scale, no curve is added at all. Otherwise
    // the strength takes the larger of the shadow and highlight median weights.
    if (e <= 10 && g <= 10) {
        e = g = f = 0;
    } else {
        f = std::max(f, h);
    }
    out.darkLift = e * 100 / 256;
    out.highlight = g * 100 / 256;
    out.curveStrength = f * 100 / 256;
    return out;
}

// Each field passes through uint32 first, so a negative darkLift fills only the low 32 bits and
// leaves the high half to curveStrength.
std::uint64_t PackCurveResult(const FilterParams& params) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(params.curveStrength)) << 32 |
           static_cast<std::uint32_t>(params.darkLift);
}

}  // namespace corvato
