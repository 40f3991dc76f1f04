// The picture functions libCorvato.so exports besides its dialog: box-filter reductions of bitmap
// sections, the Kestrin filter profiles with the measurements they start from, and a radial
// brightness profile. Plain C names; nothing here keeps a reference to the pixels it is given.
//
// Pixels are 24-bit blue-green-red unless stated, rows bottom-up and padded to 4 bytes, stride
// (width · 3 + 3) & ~3. Coordinates handed to the measuring functions and to getPolarCoorDist are
// pixel columns and buffer rows (row 0 is the first row in memory).
#pragma once

#include "picture/dib_section.h"
#include "win_types.h"

#include <cstdint>

#if defined(CORVATO_BUILDING_LIBRARY)
#define CORVATO_EXPORT __attribute__((visibility("default")))
#else
#define CORVATO_EXPORT
#endif

extern "C" {

// What the measurement finds and what a profile asks for; five 32-bit values in this order.
struct FilterParams {
    std::int32_t darkLift;       // 0 … 100; automatic value, or the profile's when one is applied
    std::int32_t highlight;      // 0 … 100; likewise
    std::int32_t curveStrength;  // 0 … 100; likewise
    std::int32_t blackPoint;     // 0 … 99, black point · 100 / 256 (measured)
    std::int32_t whiteMargin;    // 0 … 99, (255 − white point) · 100 / 256 (measured)
};

// The three curve values of a profile, as getKestrinFilterProfile returns them.
struct KestrinCurveValues {
    std::int32_t darkLift;
    std::int32_t highlight;
    std::int32_t curveStrength;
};

// Reduces the whole 24-bit section `hSrc` into the rectangle (x, y, cx, cy) of the 24-bit section
// `hDst` (top-down coordinates), each pixel the average of a whole block. 0 when the source is
// smaller than cx × cy in either direction, cx or cy is not positive, a handle is null, not 24-bit
// or both handles are the same section (nothing is drawn); otherwise 1.
CORVATO_EXPORT int HBitmapDecimate(HBITMAP hDst, HBITMAP hSrc, int x, int y, int cx, int cy);
// The same for 32-bit sections; blue, green, red and alpha are all averaged.
CORVATO_EXPORT int HBitmapDecimate32(HBITMAP hDst, HBITMAP hSrc, int x, int y, int cx, int cy);

// Makes the profile table available; later calls do nothing. Safe to call from several threads.
CORVATO_EXPORT void initKestrinFilterProfiles();
// 1 after initKestrinFilterProfiles, else 0.
CORVATO_EXPORT int isKestrinInitialized();
// 17.
CORVATO_EXPORT int getKestrinFilterProfileNumber();
// UTF-8 name of entry `index` (0 … 16); "" for other indices or before initialisation.
CORVATO_EXPORT const char* getKestrinFilterProfileName(int index);
// Curve values of entry `index` (0 … 16); zeros for other indices or before initialisation.
CORVATO_EXPORT KestrinCurveValues getKestrinFilterProfile(int index);
// For an initialised table and 1 ≤ index ≤ 16: copies the entry's curve values into params 0 … 2
// and filters the pixels in place using params 3 and 4. Otherwise params 0 … 2 become 0 and the
// pixels stay. A null `params` does nothing; null bits or a non-positive or oversized picture only
// update params 0 … 2.
CORVATO_EXPORT void affectKestrinFilterProfile(BYTE* bits, int width, int height, int index, FilterParams* params);

// The measuring functions fill all five fields of `out` and return fields 0 and 2 as one value
// (field 0 in the low 32 bits). When no pixel is chosen (a disc or ring wholly outside the picture,
// a radius that is not positive, rInner ≥ rOuter, an empty or null picture) all five fields are 0
// and so is the result; a null `out` measures nothing and returns 0.
CORVATO_EXPORT std::uint64_t getKestrinParamsFromUsualView(BYTE* bits, int width, int height, FilterParams* out);
// The disc of radius r around (cx, cy).
CORVATO_EXPORT std::uint64_t getKestrinParamsFromLensViewFisheye(BYTE* bits, int width, int height, int cx, int cy,
                                                                 int r, FilterParams* out);
// The ring rInner < distance < rOuter around (cx, cy); a negative rInner keeps the centre pixel.
CORVATO_EXPORT std::uint64_t getKestrinParamsFromLensViewRound(BYTE* bits, int width, int height, int cx, int cy,
                                                               int rInner, int rOuter, FilterParams* out);

// Radial brightness profile in percent around (cx, cy): `values` must hold trunc(R) + 2 integers,
// R being the largest distance from (cx, cy) to a corner pixel. Returns the last value written. A
// distance bin that received no weight reports 0. Refused (nothing written, result 0) for a null or
// empty picture, null `values`, or when more than 4 194 304 bins would be needed.
CORVATO_EXPORT int getPolarCoorDist(const BYTE* bits, int width, int height, int cx, int cy, int* values);

}  // extern "C"

static_assert(sizeof(FilterParams) == 20);
static_assert(sizeof(KestrinCurveValues) == 12);
