/*
 * Draws a panorama's whole horizontal range as a cylinder seen from inside, spread over a row of
 * equal strip pictures. CreateWideView allocates the strips and a row table with one entry per
 * strip row. AttachPanorama swaps in a panorama and calls Derive, which turns the panorama's
 * angles into a horizontal scale, a centre elevation and a table of panorama rows for each strip
 * row. Draw first re-derives when the record's angles differ from those stored. DrawRows then
 * fixes the sampling mode and the seam wrap once and fills rows through DrawWideRows, which only
 * reads the shared table.
 */
#include "view/wide_view.h"

#include "picture/dib_section.h"
#include "record/panorama.h"
#include "view/view_math.h"
#include "view/view_sampling.h"

#include <cmath>
#include <new>
#include <type_traits>

using namespace view_math;

namespace {

constexpr int kWideFractionBits = 8;  // strip coordinates: panorama pixels with 8 fraction bits

// Every panorama column g of the strips, as (g · pw · 256) / (w · count) with a 64-bit running sum.
// A full circle reads across its seam: after its last column comes column 0 again.
template <int Mode, bool Wrap>
void DrawWideRows(Bitmap24* const* strips, int count, int w, const std::int64_t* rowTable, int rowBegin, int rowEnd,
                  const std::uint8_t* const* source, std::int64_t pw, std::int64_t ph) {
    const std::int64_t total = static_cast<std::int64_t>(w) * count;
    const std::int64_t stepSum = pw * 256;
    for (int i = 0; i < count; ++i) {
        std::uint8_t* const* rows = strips[i]->GetRows();
        for (int k = rowBegin; k < rowEnd; ++k) {
            const std::int64_t y = rowTable[k];
            std::uint8_t* out = rows[k];
            // The sum starts at the strip's first global column g = i·w, so each column samples at
            // g·pw·256/total. With pw 4096, w 512 and 4 strips, total is 2048 and column 1024
            // gives 524288, which is panorama column 2048 with a zero fraction. Since g < total, x
            // stays below pw·256, as the wrapping sampler requires.
            std::int64_t sum = static_cast<std::int64_t>(i) * w * stepSum;
            for (int j = 0; j < w; ++j, sum += stepSum, out += 3)
                view_sampling::Sample<Mode, kWideFractionBits, 3, Wrap>(source, pw, ph, sum / total, y, out);
        }
    }
}

}  // namespace

WideView::~WideView() {
    ReleaseAndClear(panorama_);
    if (strips_) {
        for (int i = 0; i < stripCount_; ++i) ReleaseAndClear(strips_[i]);
    }
}

WideView* CreateWideView(int stripWidth, int stripHeight, int stripCount) {
    if (stripWidth <= 0 || stripHeight <= 0 || stripCount <= 0) return nullptr;
    const std::uint64_t bytes = static_cast<std::uint64_t>(DibStride(stripWidth, 24)) *
                                static_cast<std::uint64_t>(stripHeight) * static_cast<std::uint64_t>(stripCount);
    if (bytes > kMaxPixelBytes) return nullptr;
    Ref<WideView> view = Ref<WideView>::Adopt(new (std::nothrow) WideView());
    if (!view) return nullptr;
    // The arrays are value-initialised, so strip slots start null and table rows start at zero
    // until Derive fills them.
    view->strips_.reset(new (std::nothrow) Bitmap24*[static_cast<std::size_t>(stripCount)]());
    view->rowTable_.reset(new (std::nothrow) std::int64_t[static_cast<std::size_t>(stripHeight)]());
    if (!view->strips_ || !view->rowTable_) return nullptr;
    view->stripCount_ = stripCount;
    view->stripWidth_ = stripWidth;
    view->stripHeight_ = stripHeight;
    for (int i = 0; i < stripCount; ++i) {
        Bitmap24* strip = CreateBitmap24();
        if (strip == nullptr) return nullptr;
        view->strips_[i] = strip;  // owned from here on, released by the destructor
        // The strip is stored before Create, so a strip whose Create fails is still released by
        // the destructor.
        if (strip->Create(stripWidth, stripHeight) == 0) return nullptr;
    }
    return view.release();
}

Bitmap24* WideView::GetStrip(int i) const {
    if (i < 0 || i >= stripCount_) return nullptr;
    return strips_[i];
}

bool WideView::AttachPanorama(Panorama* panorama) {
    if (panorama == nullptr) return false;
    const Bitmap24* picture = panorama->GetPicture();
    if (picture == nullptr || picture->GetRows() == nullptr || picture->Width() <= 0 || picture->Height() <= 0)
        return false;
    Panorama* previous = panorama_;
    // Derive reads panorama_, so the new panorama is set first. On failure the previous one is
    // restored and derived again, so the stored values match it once more. References change only
    // after success, so a refused panorama gains none.
    panorama_ = panorama;
    if (!Derive()) {
        panorama_ = previous;
        if (previous != nullptr) Derive();  // back to what the old panorama gave
        return false;
    }
    panorama->AddRef();
    if (previous != nullptr) previous->Release();
    return true;
}

bool WideView::Derive() {
    // Cleared first, so any refusal below leaves DrawRows refusing rather than using stale values.
    derived_ = false;
    const PanoramaView& rec = panorama_->GetView();
    const double right = rec.dAngleRight, left = rec.dAngleLeft, above = rec.dAngleAbove, below = rec.dAngleBelow;
    if (!std::isfinite(right) || !std::isfinite(left) || !std::isfinite(above) || !std::isfinite(below))
        return false;
    // The span from the right to the left angle is wrapped into (0, 2π], and equal angles mean a
    // full turn. For example, right 1 and left 0.5 give 2π − 0.5.
    double span = left - right;
    if (span < 0) span += kTwoPi;
    if (span == 0) span = kTwoPi;
    if (!(span > 0) || !(above - below > 0)) return false;

    // 1. Pixels per radian across all strips.
    const double x = static_cast<double>(stripWidth_) * stripCount_ / span;
    const double n = stripHeight_;
    const double y = n / 2;
    // tan(a) = (n/2)/x, so a is half the elevation range the strip height covers when it is
    // centred on the horizon.
    const double a = std::atan2(y, x);

    // 2. The centre elevation: the picture's top or bottom edge on the strip's edge when the picture
    // lies wholly above or below the horizon, otherwise the horizon in the middle when it fits.
    double c;
    // Row offsets from the horizon are x·tan(elevation). When the picture lies wholly above the
    // horizon, c makes t − n/2 = x·tan(below), so the picture's bottom edge falls on the strip's
    // bottom row. When the range does not fit around the horizon, the smaller side is pinned to
    // its strip edge instead. An edge at ±π/2 has no usable tangent, so the middle of the range is
    // taken.
    if (below <= -kHalfPi || above >= kHalfPi) {
        c = (above + below) / 2;
    } else if (below > 0) {
        c = std::atan2(y + x * std::tan(below), x);
    } else if (above < 0) {
        c = std::atan2(x * std::tan(above) - y, x);
    } else if (below <= -a && above >= a) {
        c = 0;
    } else if (-below > above) {
        c = std::atan2(x * std::tan(above) - y, x);
    } else if (-below < above) {
        c = std::atan2(y + x * std::tan(below), x);
    } else {
        c = 0;
    }
    // At ±π/2 the cylinder has no tangent: such a centre shows nothing.
    if (!std::isfinite(c) || !(std::fabs(c) < kHalfPi)) return false;
    const double t = x * std::tan(c);

    // 3. The row table: panorama row of each strip row, 8 fraction bits.
    const std::int64_t ph = panorama_->GetPicture() ? panorama_->GetPicture()->Height() : 0;
    const double rowScale = static_cast<double>(ph) * 256;
    // Strip row k lies at cylinder height t − n/2 + k, and its elevation is mapped linearly from
    // below…above onto ph·256. For example, with ph 1000, angles ±0.5 and c 0, row n/2 gives
    // 128000, which is panorama row 500.
    for (int k = 0; k < stripHeight_; ++k)
        rowTable_[k] = TruncToInt64(rowScale * (std::atan2(t - n / 2 + k, x) - below) / (above - below));

    scale_ = x;
    // Only an exactly whole turn wraps, which is what equal left and right angles produce.
    fullCircle_ = span == kTwoPi;
    center_ = c;
    upper_ = std::atan2(t + n / 2, x);
    lower_ = std::atan2(t - n / 2, x);
    right_ = right;
    left_ = left;
    above_ = above;
    below_ = below;
    derived_ = true;
    return true;
}

bool WideView::Draw(int sampleMode) {
    if (panorama_ == nullptr || !view_sampling::IsKnownSampleMode(sampleMode)) return false;
    const PanoramaView& rec = panorama_->GetView();
    // The angles are checked again here, so a change to the panorama's record after attaching is
    // caught before drawing.
    if (!derived_ || rec.dAngleAbove != above_ || rec.dAngleBelow != below_ || rec.dAngleLeft != left_ ||
        rec.dAngleRight != right_) {
        if (!Derive()) return false;
    }
    return DrawRows(sampleMode, 0, stripHeight_);
}

bool WideView::DrawRows(int sampleMode, int rowBegin, int rowEnd) const {
    if (panorama_ == nullptr || !derived_ || !view_sampling::IsKnownSampleMode(sampleMode)) return false;
    const Bitmap24* picture = panorama_->GetPicture();
    if (picture == nullptr || picture->GetRows() == nullptr || picture->Width() <= 0 || picture->Height() <= 0)
        return false;
    for (int i = 0; i < stripCount_; ++i) {
        // A strip somebody resized no longer matches the row table.
        if (strips_[i]->Width() != stripWidth_ || strips_[i]->Height() != stripHeight_) return false;
    }
    // An empty or inverted range draws nothing and still returns true.
    rowBegin = std::max(rowBegin, 0);
    rowEnd = std::min(rowEnd, stripHeight_);
    const std::int64_t pw = picture->Width(), ph = picture->Height();
    const bool fullCircle = fullCircle_;
    // The integral_constant turns the runtime mode into a template argument, so each mode/wrap
    // pair gets its own inner loop.
    const auto draw = [&](auto mode) {
        constexpr int kMode = decltype(mode)::value;
        if (fullCircle) {
            DrawWideRows<kMode, true>(strips_.get(), stripCount_, stripWidth_, rowTable_.get(), rowBegin, rowEnd,
                                      picture->GetRows(), pw, ph);
        } else {
            DrawWideRows<kMode, false>(strips_.get(), stripCount_, stripWidth_, rowTable_.get(), rowBegin, rowEnd,
                                       picture->GetRows(), pw, ph);
        }
    };
    switch (sampleMode) {
        case kSampleNearest: draw(std::integral_constant<int, kSampleNearest>{}); break;
        case kSampleBilinear: draw(std::integral_constant<int, kSampleBilinear>{}); break;
        // Only vertical linear reaches this point, since unknown modes were refused above.
        default: draw(std::integral_constant<int, kSampleVerticalLinear>{}); break;
    }
    return true;
}
