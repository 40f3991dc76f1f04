/*
 * Makes a reduced copy of a photograph and carries the lens geometry onto it, so filter parameters
 * are always measured at one scale. MakeViewPicture resamples with DrawScaled, or copies the bytes
 * when no reduction is needed. ViewPictureOf builds that copy once and keeps it in the state.
 * ViewPictureArea rescales the lens centre and radii from photo pixels to view pixels for
 * MeasureFilterArea.
 */
#include "filter_view.h"

#include "decimate.h"
#include "lens/round_lens.h"
#include "photo_conversion.h"
#include "picture/scale_blit.h"

#include <algorithm>
#include <cstdint>

namespace corvato {

namespace {

// a · num / den in 64 bits; the callers' values are picture sizes and lens placements.
int Scaled(int a, int num, int den) {
    // A zero or negative denominator gives 0 instead of dividing by zero.
    return den > 0 ? static_cast<int>(static_cast<std::int64_t>(a) * num / den) : 0;
}

}  // namespace

void DrawScaled(Bitmap24& destination, const Bitmap24& source) {
    if (destination.Width() >= source.Width() || destination.Height() >= source.Height()) {
        ScaleBlit24(&destination, &source, 0, 0, destination.Width(), destination.Height());
        return;
    }
    DecimateSection(destination.GetHandle(), source.GetHandle(), 0, 0, destination.Width(), destination.Height(), 24);
}

Ref<Bitmap24> MakeViewPicture(const Bitmap24& photo) {
    const int w = photo.Width(), h = photo.Height();
    if (w <= 0 || h <= 0) return {};
    const int longer = std::max(w, h);
    const int side = std::min(longer, kViewPictureSide);
    // For 4000 × 3000 the longer side is 4000 and side is 1024, giving 1024 × 768; an 800 × 600
    // photo keeps side 800 and its own size.
    const int vw = std::max(1, Scaled(w, side, longer)), vh = std::max(1, Scaled(h, side, longer));
    auto view = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!view || view->Create(vw, vh) != 1) return {};
    // At the same size the whole buffer, stride included, is copied byte for byte rather than
    // resampled.
    if (vw == w && vh == h)
        std::copy_n(photo.GetBits(), static_cast<std::size_t>(photo.Stride()) * h, view->GetBits());
    else
        DrawScaled(*view, photo);
    return view;
}

Ref<Bitmap24> ViewPictureOf(LensPhotoState& state) {
    // Built only when none is kept yet, so later calls hand back the same picture.
    if (!state.viewPicture && state.unfiltered) state.viewPicture = MakeViewPicture(*state.unfiltered);
    return state.viewPicture;
}

FilterArea ViewPictureArea(const LensPhotoState& state, int viewWidth, int viewHeight) {
    FilterArea area;
    if (state.dontConvert || !state.lens || state.photoWidth <= 0 || state.photoHeight <= 0) return area;
    // Radii follow the width's scale: the view picture keeps the photograph's proportions.
    area.centreX = Scaled(state.lens->ptCenter.x, viewWidth, state.photoWidth);
    // A centre at x 2000 on a 4000-wide photo lands at 512 on a 1024-wide view picture.
    area.centreY = Scaled(state.lens->ptCenter.y, viewHeight, state.photoHeight);
    area.radiusOuter = Scaled(state.lens->nRadiusOuter, viewWidth, state.photoWidth);
    if (state.viewType == 3) {
        area.shape = FilterArea::Shape::kRoundLensRing;
        // Relies on the lens being a RoundLens whenever viewType is 3.
        area.radiusInner = Scaled(static_cast<const RoundLens&>(*state.lens).nRadiusInner, viewWidth, state.photoWidth);
    } else if (state.viewType == 1 || state.viewType == 2) {
        area.shape = FilterArea::Shape::kFisheyeDisc;
    }
    return area;
}

FilterParams MeasureOnViewPicture(const Bitmap24& viewPicture, const LensPhotoState& state) {
    return MeasureFilterArea(viewPicture, ViewPictureArea(state, viewPicture.Width(), viewPicture.Height()));
}

}  // namespace corvato
