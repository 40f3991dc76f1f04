// Applying a Kestrin profile to pixels: the value channel goes through the tone LUT, the
// saturation is partly kept back, and the hue stays. Row kernels over 24-bit blue-green-red pixels.
#pragma once

#include "kestrin_curve.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct FilterParams;

namespace corvato {

struct KestrinProfile;

// Everything one filtering call needs, built on the caller's stack so that several threads may
// filter at once.
struct KestrinTone {
    ToneLut lut;                            // new value V' for each value V
    std::array<std::uint16_t, 256> chroma;  // (a · V) / 255 − a + 255 for each V: saturation scale
    int keepBack;                           // a, 0 … 100
    // Derived for the fast kernels: chroma[V] · ceil(2^32 / V), so that s = (spread · this) >> 32;
    // V' as a double; V' and chroma as 32-bit lanes for vector gathers.
    std::array<std::uint64_t, 256> chromaOverValue;
    std::array<double, 256> newValue;
    std::array<std::int32_t, 256> lutWide;
    std::array<std::int32_t, 256> chromaWide;
};

// The tone of `profile` for a picture whose measurement gave `params` (fields 3 and 4 are used).
KestrinTone MakeKestrinTone(const KestrinProfile& profile, const FilterParams& params);
// The tone for a given LUT and keep-back a (0 … 100).
KestrinTone MakeKestrinTone(const ToneLut& lut, int keepBack);

// Filters `width` pixels of one row in place. The reference follows the hue/saturation/value
// formulas literally; the fast kernel gives identical bytes without divisions or branches.
void KestrinRowReference(std::uint8_t* row, int width, const KestrinTone& tone);
void KestrinRowFast(std::uint8_t* row, int width, const KestrinTone& tone);
// Eight pixels at a time with AVX2 (the row's last few pixels go through KestrinRowFast). Call only
// when KestrinAvx2Available().
void KestrinRowAvx2(std::uint8_t* row, int width, const KestrinTone& tone);
bool KestrinAvx2Available();

// Filters a whole 24-bit picture (`stride` bytes per row) in place with the fastest kernel the
// processor runs.
void KestrinFilterPicture(std::uint8_t* bits, int width, int height, std::size_t stride, const KestrinTone& tone);

// What applying profile `index` means: for a ready table and 1 ≤ index ≤ 16, the entry's curve
// values go into params 0 … 2 and the picture is filtered (when it is a usable picture: bits
// present, sides positive, under the pixel cap); otherwise params 0 … 2 become 0. True when pixels
// were filtered.
bool ApplyKestrinProfile(std::uint8_t* bits, int width, int height, int index, FilterParams& params);

}  // namespace corvato
