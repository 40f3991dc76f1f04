// Constant tables shared by the fast Kestrin kernels (scalar and vector). Immutable, so any thread
// may read them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvato::kestrin_tables {


// Division of x ≤ 65025 by d ≤ 255 as (x · ceil(2^32 / d)) >> 32: the rounding error of the
// reciprocal is below d, and x · d < 2^32, so the quotient is exact. Entry 0 answers 0, which is
// what the grey pixel needs (its numerator is 0 anyway).
constexpr std::array<std::uint64_t, 256> MakeReciprocals() {
    std::array<std::uint64_t, 256> r{};
    for (std::uint64_t d = 1; d < 256; ++d) r[d] = ((std::uint64_t{1} << 32) + d - 1) / d;
    return r;
}
inline constexpr std::array<std::uint64_t, 256> kReciprocal = MakeReciprocals();

// 60 · ceil(2^32 / d): the hue step u = 60 · (mid − min) / spread as one product.
constexpr std::array<std::uint64_t, 256> MakeHueReciprocals() {
    std::array<std::uint64_t, 256> r{};
    for (std::size_t d = 0; d < 256; ++d) r[d] = 60 * kReciprocal[d];
    return r;
}
inline constexpr std::array<std::uint64_t, 256> kHueReciprocal = MakeHueReciprocals();

// s / 256 for each saturation s: (factor · s) / 256 rounds exactly like factor · (s / 256), since
// scaling by a power of two is exact.
constexpr std::array<double, 256> MakeSaturationFractions() {
    std::array<double, 256> f{};
    for (int s = 0; s < 256; ++s) f[s] = s / 256.0;
    return f;
}
inline constexpr std::array<double, 256> kSaturationFraction = MakeSaturationFractions();

// Where the three channels of a pixel go, by the three comparisons R ≥ G, R ≥ B, G ≥ B. The
// largest is chosen in the order red, green, blue. Of the other two, the one that follows the
// largest in the cycle red → green → blue → red rises with the hue inside the sextant, the other
// falls; the channel with the larger value is the middle one (a tie does not matter: both then
// come out as the smallest value). Byte offsets: 0 blue, 1 green, 2 red.
struct ChannelOrder {
    std::uint8_t largest;
    std::uint8_t middle;
    std::uint8_t smallest;
    std::uint8_t rising;  // 1 when the middle channel rises with the hue
};
inline constexpr ChannelOrder kOrders[8] = {
    {0, 1, 2, 0},  // B largest, G ≥ R: green falls
    {0, 2, 1, 1},  // B largest, R ≥ G: red rises
    {0, 2, 1, 1},  // (cannot occur)
    {2, 0, 1, 0},  // R largest, B > G: blue falls
    {1, 0, 2, 1},  // G largest, B > R: blue rises
    {1, 0, 2, 1},  // (cannot occur)
    {1, 2, 0, 0},  // G largest, R ≥ B: red falls
    {2, 1, 0, 1},  // R largest, G ≥ B: green rises
};

// The factor in front of s / 256 for the middle channel, by direction and by u = 60 · (mid − min)
// / (max − min): the rising channel uses 1 − f with f = u / 60, the falling one f = (60 − u) / 60.
// Both are computed exactly as the literal formulas compute them so that the rounding agrees.
using MiddleFactors = std::array<std::array<double, 61>, 2>;  // [rising][u]
constexpr MiddleFactors MakeMiddleFactors() {
    MiddleFactors m{};
    for (int u = 0; u <= 60; ++u) {
        const double f = u / 60.0;
        m[1][u] = 1.0 - f;
        m[0][u] = (60 - u) / 60.0;
    }
    return m;
}
inline constexpr MiddleFactors kMiddleFactor = MakeMiddleFactors();

}  // namespace corvato::kestrin_tables
