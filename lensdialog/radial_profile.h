// Radial brightness profile: the mean value channel, in percent, at each whole distance from a
// centre, each pixel shared linearly between the two distance bins around it.
#pragma once

#include "picture_bits.h"

#include <cstdint>

namespace corvato {

// More bins than this are refused: no picture under the pixel cap needs them for a centre near it,
// and the working sums are allocated per bin.
inline constexpr std::int64_t kMaxRadialBins = std::int64_t{1} << 22;

// trunc(R) + 2, R the largest distance from (cx, cy) to a corner pixel; or −1 when that exceeds
// kMaxRadialBins.
std::int64_t RadialBinCount(const PictureBits& picture, int cx, int cy);

// Fills values[0 … RadialBinCount − 1] and returns the last one. A bin that received no weight
// (below the nearest pixel's distance, or the outermost bin) reports 0. Returns false, writing
// nothing, when the bin count is refused or the working memory cannot be had.
bool RadialProfile(const PictureBits& picture, int cx, int cy, int* values, int& lastValue);

}  // namespace corvato
