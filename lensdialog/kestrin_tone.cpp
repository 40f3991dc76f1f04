/*
 * Builds per-call tone tables from a profile and the picture's measured black and white points,
 * then rewrites 24-bit blue-green-red pixels in place: the value goes through the LUT, the
 * saturation is scaled by the keep-back curve, and the hue is kept. KestrinRowReference spells the
 * formulas out with divisions, and KestrinRowFast replaces them with the reciprocal and
 * channel-order tables. KestrinFilterPicture picks the AVX2 or scalar row kernel once per picture.
 * ApplyKestrinProfile ties the profile lookup, the parameter update and the filtering together.
 */
#include "kestrin_tone.h"

#include "corvato_filters.h"
#include "kestrin_profiles.h"
#include "kestrin_tone_tables.h"
#include "picture_bits.h"

#include <algorithm>
#include <cstdint>

namespace corvato {

using namespace kestrin_tables;

KestrinTone MakeKestrinTone(const ToneLut& lut, int keepBack) {
    KestrinTone tone{};
    tone.lut = lut;
    // Clamped so that chroma stays within 155 … 255: it is 255 − a at V = 0 and exactly 255 at V =
    // 255; for a = 100 and V = 128, 12800 / 255 = 50 gives 50 − 100 + 255 = 205.
    tone.keepBack = std::clamp(keepBack, 0, 100);
    for (int v = 0; v < 256; ++v) {
        tone.chroma[v] = static_cast<std::uint16_t>((tone.keepBack * v) / 255 - tone.keepBack + 255);
        // (chroma · spread) · ceil(2^32 / V) regrouped; chroma · spread ≤ 65025 keeps it exact.
        tone.chromaOverValue[v] = tone.chroma[v] * kReciprocal[v];
        tone.newValue[v] = tone.lut[v];
        tone.lutWide[v] = tone.lut[v];
        tone.chromaWide[v] = tone.chroma[v];
    }
    return tone;
}

KestrinTone MakeKestrinTone(const KestrinProfile& profile, const FilterParams& params) {
    const ToneCurveInputs inputs{profile.darkLift,   profile.highlight,   profile.curveStrength,
                                 params.blackPoint,  params.whiteMargin,  profile.brightness,
                                 profile.contrast,   profile.curveKind};
    return MakeKestrinTone(BuildToneLut(inputs), SaturationKeepBack(profile.saturation, profile.curveKind));
}

void KestrinRowReference(std::uint8_t* row, int width, const KestrinTone& tone) {
    const int a = tone.keepBack;
    for (int x = 0; x < width; ++x) {
        std::uint8_t* px = row + 3 * x;
        int b = px[0], g = px[1], r = px[2];
        const int v = std::max({r, g, b});
        const int m = std::min({r, g, b});
        // Grey pixels take only the LUT; this also keeps the divisions by v and by v − m below
        // away from zero, since a black pixel is grey.
        if (r == g && g == b) {
            px[0] = px[1] = px[2] = tone.lut[v];
            continue;
        }
        // Example with a = 0 and an identity LUT: B, G, R = 50, 100, 200 gives s = 255 · 150 / 200
        // = 191, h = 60 · 50 / 150 = 20 and f = 1/3, so low = 65 · 200 / 256 = 50 and rises =
        // trunc(0.5026 · 200) = 100 in sextant 0.
        const int s = ((a * v) / 255 - a + 255) * (v - m) / v;
        int h;
        if (r == v) {
            h = 60 * (g - b) / (v - m);
            if (h < 0) h += 360;
        } else if (g == v) {
            h = 120 + 60 * (b - r) / (v - m);
        } else {
            h = 240 + 60 * (r - g) / (v - m);
        }
        if (h == 360) h = 0;
        const double f = (h - 60 * (h / 60)) / 60.0;
        const int nv = tone.lut[v];
        const int low = (256 - s) * nv / 256;
        const int falls = static_cast<int>((1.0 - f * s / 256.0) * nv);
        const int rises = static_cast<int>((1.0 - (1.0 - f) * s / 256.0) * nv);
        switch (h / 60) {
            case 0: r = nv, g = rises, b = low; break;
            case 1: r = falls, g = nv, b = low; break;
            case 2: r = low, g = nv, b = rises; break;
            case 3: r = low, g = falls, b = nv; break;
            case 4: r = rises, g = low, b = nv; break;
            default: r = nv, g = low, b = falls; break;
        }
        px[0] = static_cast<std::uint8_t>(b);
        px[1] = static_cast<std::uint8_t>(g);
        px[2] = static_cast<std::uint8_t>(r);
    }
}

void KestrinRowFast(std::uint8_t* row, int width, const KestrinTone& tone) {
    const std::uint8_t* lut = tone.lut.data();
    const std::uint64_t* chromaOverValue = tone.chromaOverValue.data();
    const double* newValue = tone.newValue.data();
    for (int x = 0; x < width; ++x) {
        std::uint8_t* px = row + 3 * x;
        const unsigned b = px[0], g = px[1], r = px[2];
        const unsigned v = std::max(r, std::max(g, b));
        const unsigned m = std::min(r, std::min(g, b));
        const unsigned spread = v - m;
        // s = chroma[v] · spread / v. A grey pixel has spread 0, hence s = 0: every channel then
        // comes out as lut[v].
        const unsigned s = static_cast<unsigned>((spread * chromaOverValue[v]) >> 32);
        const ChannelOrder order = kOrders[(r >= g) | (r >= b) << 1 | (g >= b) << 2];
        // Reads the middle channel before any store below; the three writes must stay after it
        // because they overwrite the same pixel.
        const unsigned u = static_cast<unsigned>(((px[order.middle] - m) * kHueReciprocal[spread]) >> 32);
        const unsigned nv = lut[v];
        const double factor = kMiddleFactor[order.rising][u];
        const int middle = static_cast<int>((1.0 - factor * kSaturationFraction[s]) * newValue[v]);
        px[order.smallest] = static_cast<std::uint8_t>(((256 - s) * nv) >> 8);
        px[order.middle] = static_cast<std::uint8_t>(middle);
        px[order.largest] = static_cast<std::uint8_t>(nv);
    }
}

void KestrinFilterPicture(std::uint8_t* bits, int width, int height, std::size_t stride, const KestrinTone& tone) {
    // Chosen once for the whole picture; each row starts `stride` bytes after the previous one, so
    // padding at row ends is not filtered.
    void (*const kernel)(std::uint8_t*, int, const KestrinTone&) = KestrinAvx2Available() ? KestrinRowAvx2 : KestrinRowFast;
    for (int y = 0; y < height; ++y) kernel(bits + static_cast<std::size_t>(y) * stride, width, tone);
}

bool ApplyKestrinProfile(std::uint8_t* bits, int width, int height, int index, FilterParams& params) {
    // Index 0 is the unfiltered entry, and KestrinProfileAt gives null for an unready table or an
    // index above 16, so all these cases clear the curve fields and report nothing filtered.
    const KestrinProfile* entry = index >= 1 ? KestrinProfileAt(index) : nullptr;
    if (entry == nullptr) {
        params.darkLift = params.highlight = params.curveStrength = 0;
        return false;
    }
    params.darkLift = entry->darkLift;
    params.highlight = entry->highlight;
    params.curveStrength = entry->curveStrength;
    // The curve fields are already set when this check fails, so an unusable picture still leaves
    // the entry's values in params while returning false; the kernels then use the described bits,
    // sides and stride.
    PictureBits picture;
    if (!DescribePicture24(bits, width, height, picture)) return false;
    // Per call, on this stack: two threads may filter different pictures at the same time.
    const KestrinTone tone = MakeKestrinTone(*entry, params);
    KestrinFilterPicture(picture.bits, picture.width, picture.height, picture.stride, tone);
    return true;
}

}  // namespace corvato
