// What a Kestrin profile starts from: the histogram of the value channel V = max(B, G, R) over the
// whole picture, a fisheye disc or a round lens's ring, and the black point, white margin and
// automatic curve values read from it.
#pragma once

#include "picture_bits.h"

#include <array>
#include <cstdint>

struct FilterParams;

namespace corvato {

using ValueCounts = std::array<std::uint64_t, 256>;

// Each adds the values of the chosen pixels to `counts` (zeroed first) and returns how many pixels
// were chosen. Coordinates are pixel columns and buffer rows.
std::uint64_t CountValuesWhole(const PictureBits& picture, ValueCounts& counts);
// Rows max(cy − r, 0) … min(cy + r, height) − 1, in each the columns max(trunc(cx − s), 0) …
// min(trunc(cx + s), width) − 1 with s = sqrt(r² − (row − cy)²). A radius ≤ 0 chooses nothing.
std::uint64_t CountValuesDisc(const PictureBits& picture, int cx, int cy, int r, ValueCounts& counts);
// The pixels with rInner < distance < rOuter. rOuter ≤ 0 or rInner ≥ rOuter chooses nothing; a
// negative rInner bounds nothing, so the centre pixel counts too.
std::uint64_t CountValuesRing(const PictureBits& picture, int cx, int cy, int rInner, int rOuter, ValueCounts& counts);

// The 256 bins rescaled to add up to about 25600: round(25600 / pixelCount · count).
std::array<int, 256> ScaleValueCounts(const ValueCounts& counts, std::uint64_t pixelCount);

// All five fields from the counts of `pixelCount` pixels; all zero when no pixel was chosen.
FilterParams MeasureValueCounts(const ValueCounts& counts, std::uint64_t pixelCount);

// Fields 0 and 2 as the measuring entry points return them: field 0 in the low 32 bits.
std::uint64_t PackCurveResult(const FilterParams& params);

}  // namespace corvato
