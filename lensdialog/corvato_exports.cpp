// The plain C entry points of libCorvato.so; each checks its arguments and hands over to the
// kernels. Nothing here keeps a reference to the pixels it is given.
#include "corvato_filters.h"

#include "decimate.h"
#include "kestrin_measure.h"
#include "kestrin_profiles.h"
#include "kestrin_tone.h"
#include "picture_bits.h"
#include "radial_profile.h"

using namespace corvato;

namespace {

// Only kRefused maps to 0. kNothingToDraw returns 1 like kDrawn, so a rectangle wholly outside the
// destination still reports success with nothing drawn.
int DecimateResultCode(DecimateResult result) { return result == DecimateResult::kRefused ? 0 : 1; }

// out is filled from the counts first, and its packed form is then returned. chosen is 0 when the
// picture was rejected.
std::uint64_t Measured(const ValueCounts& counts, std::uint64_t chosen, FilterParams* out) {
    *out = MeasureValueCounts(counts, chosen);
    return PackCurveResult(*out);
}

}  // namespace

extern "C" {

// The two exports differ only in the bit count. Both leave useReference at its default, so the
// fast kernel runs.
CORVATO_EXPORT int HBitmapDecimate(HBITMAP hDst, HBITMAP hSrc, int x, int y, int cx, int cy) {
    return DecimateResultCode(DecimateSection(hDst, hSrc, x, y, cx, cy, 24));
}

CORVATO_EXPORT int HBitmapDecimate32(HBITMAP hDst, HBITMAP hSrc, int x, int y, int cx, int cy) {
    return DecimateResultCode(DecimateSection(hDst, hSrc, x, y, cx, cy, 32));
}

CORVATO_EXPORT void initKestrinFilterProfiles() { InitKestrinProfiles(); }

CORVATO_EXPORT int isKestrinInitialized() { return KestrinProfilesReady() ? 1 : 0; }

CORVATO_EXPORT int getKestrinFilterProfileNumber() { return kKestrinProfileCount; }

// A null entry gives the empty literal, which stays valid after the call returns.
CORVATO_EXPORT const char* getKestrinFilterProfileName(int index) {
    const KestrinProfile* entry = KestrinProfileAt(index);
    return entry != nullptr ? entry->name : "";
}

CORVATO_EXPORT KestrinCurveValues getKestrinFilterProfile(int index) {
    const KestrinProfile* entry = KestrinProfileAt(index);
    // A null entry yields three zeros instead of reading through the pointer.
    if (entry == nullptr) return KestrinCurveValues{0, 0, 0};
    return KestrinCurveValues{entry->darkLift, entry->highlight, entry->curveStrength};
}

CORVATO_EXPORT void affectKestrinFilterProfile(BYTE* bits, int width, int height, int index, FilterParams* params) {
    // A null params returns at once; every other check is left to ApplyKestrinProfile.
    if (params != nullptr) ApplyKestrinProfile(bits, width, height, index, *params);
}

CORVATO_EXPORT std::uint64_t getKestrinParamsFromUsualView(BYTE* bits, int width, int height, FilterParams* out) {
    if (out == nullptr) return 0;
    // counts starts zeroed, so a picture that DescribePicture24 rejects is measured as empty
    // counts with chosen 0.
    ValueCounts counts{};
    PictureBits picture;
    const std::uint64_t chosen = DescribePicture24(bits, width, height, picture) ? CountValuesWhole(picture, counts) : 0;
    return Measured(counts, chosen, out);
}

CORVATO_EXPORT std::uint64_t getKestrinParamsFromLensViewFisheye(BYTE* bits, int width, int height, int cx, int cy,
                                                                 int r, FilterParams* out) {
    if (out == nullptr) return 0;
    ValueCounts counts{};
    PictureBits picture;
    const std::uint64_t chosen =
        DescribePicture24(bits, width, height, picture) ? CountValuesDisc(picture, cx, cy, r, counts) : 0;
    return Measured(counts, chosen, out);
}

CORVATO_EXPORT std::uint64_t getKestrinParamsFromLensViewRound(BYTE* bits, int width, int height, int cx, int cy,
                                                               int rInner, int rOuter, FilterParams* out) {
    if (out == nullptr) return 0;
    ValueCounts counts{};
    PictureBits picture;
    const std::uint64_t chosen = DescribePicture24(bits, width, height, picture)
                                     ? CountValuesRing(picture, cx, cy, rInner, rOuter, counts)
                                     : 0;
    return Measured(counts, chosen, out);
}

CORVATO_EXPORT int getPolarCoorDist(const BYTE* bits, int width, int height, int cx, int cy, int* values) {
    PictureBits picture;
    // A rejected picture returns before values is touched.
    if (!DescribePicture24(bits, width, height, picture)) return 0;
    int last = 0;
    // last is returned only when RadialProfile succeeds, otherwise 0.
    return RadialProfile(picture, cx, cy, values, last) ? last : 0;
}

}  // extern "C"
