/*
 * Measures the value histogram over one chosen area of a 24-bit picture and applies a Kestrin
 * profile using that measurement. FilterWithProfile runs the two steps in that order on the same
 * picture, so the profile is applied with figures taken from the unfiltered pixels.
 */
#include "filter_step.h"

#include "picture/bitmap.h"
#include "kestrin_measure.h"
#include "kestrin_profiles.h"
#include "kestrin_tone.h"

namespace corvato {

FilterParams MeasureFilterArea(const Bitmap24& picture, const FilterArea& area) {
    PictureBits bits;
    // A picture that DescribePicture24 does not accept yields all-zero parameters, the same result
    // MeasureValueCounts gives when no pixel is chosen.
    if (!DescribePicture24(picture.GetBits(), picture.Width(), picture.Height(), bits)) return FilterParams{};
    ValueCounts counts;
    std::uint64_t chosen = 0;
    switch (area.shape) {
        case FilterArea::Shape::kWholePicture:
            chosen = CountValuesWhole(bits, counts);
            break;
        case FilterArea::Shape::kFisheyeDisc:
            chosen = CountValuesDisc(bits, area.centreX, area.centreY, area.radiusOuter, counts);
            break;
        case FilterArea::Shape::kRoundLensRing:
            chosen = CountValuesRing(bits, area.centreX, area.centreY, area.radiusInner, area.radiusOuter, counts);
            break;
    }
    return MeasureValueCounts(counts, chosen);
}

bool ApplyFilterProfile(Bitmap24& picture, int profile, FilterParams& params) {
    // KestrinProfileAt answers null until this flag is set, so the table is marked ready before
    // any profile is applied.
    InitKestrinProfiles();
    return ApplyKestrinProfile(picture.GetBits(), picture.Width(), picture.Height(), profile, params);
}

bool FilterWithProfile(Bitmap24& picture, int profile, const FilterArea& area, FilterParams* used) {
    FilterParams params = MeasureFilterArea(picture, area);
    const bool filtered = ApplyFilterProfile(picture, profile, params);
    // `used` is filled after the apply step, so it holds the curve fields the profile wrote into
    // `params` as well as the measurement.
    if (used != nullptr) *used = params;
    return filtered;
}

}  // namespace corvato
