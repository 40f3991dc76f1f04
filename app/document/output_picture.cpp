#include "output_picture.h"

#include <cmath>
#include <cstring>
#include <numbers>

int OutputDpiAt(int index) {
    if (index < 0 || index >= static_cast<int>(kOutputResolutions.size()))
        return kOutputResolutions[kDefaultOutputResolutionIndex];
    return kOutputResolutions[static_cast<std::size_t>(index)];
}

int OutputResolutionIndexOf(int dotsPerInch) {
    for (std::size_t i = 0; i < kOutputResolutions.size(); ++i)
        if (kOutputResolutions[i] == dotsPerInch) return static_cast<int>(i);
    return kDefaultOutputResolutionIndex;
}

bool WideStripBand(const PanoramaView& view, int stripWidth, int stripHeight, double centre, StripBand& band) {
    constexpr double kTurn = 2 * std::numbers::pi;
    double span = view.dAngleLeft - view.dAngleRight;
    if (span == 0)
        span = kTurn;
    else if (span < 0)
        span += kTurn;
    const double c = stripWidth / span;
    const double below = c * std::tan(view.dAngleBelow);
    const double first = below - (c * std::tan(centre) - stripHeight / 2.0) + 1;
    const double count = c * std::tan(view.dAngleAbove) - below;
    // Angles at or beyond the poles give huge or non-finite rows: the band is then the whole strip.
    // The test is on the truncated values (first in 0 … H − 1, count in 1 … H), made before the
    // truncation so that no out-of-range double is ever turned into an int.
    if (!(first > -1 && first < stripHeight && count >= 1 && count < stripHeight + 1.0)) return false;
    band.first = static_cast<int>(first);
    band.count = static_cast<int>(count);
    return band.first + band.count <= stripHeight;
}

Ref<Bitmap24> CutWideStripBand(Bitmap24* strip, const PanoramaView& view, double centre) {
    if (strip == nullptr || strip->Width() <= 0 || strip->Height() <= 0) return {};
    StripBand band;
    if (!WideStripBand(view, strip->Width(), strip->Height(), centre, band)) return Ref<Bitmap24>::Retain(strip);
    Ref<Bitmap24> cut = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!cut || !cut->Create(strip->Width(), band.count)) return {};
    const std::size_t rowBytes = static_cast<std::size_t>(strip->Width()) * 3;
    for (int i = 0; i < band.count; ++i)
        std::memcpy(cut->GetRows()[i], strip->GetRows()[band.first + i], rowBytes);
    return cut;
}
