#include "view/planet_view.h"

#include "picture/dib_section.h"
#include "picture/strip_driver.h"
#include "record/panorama.h"
#include "view/view_math.h"
#include "view/view_sampling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <type_traits>

using namespace view_math;

namespace {

// Denser pictures than this many pixels per radian are not panoramas but broken records.
constexpr double kMaxPixelsPerRadian = 16777216.0;

// Everything the row kernel reads, fixed for one draw.
struct PlanetRowSetup {
    const std::uint8_t* const* source = nullptr;
    std::int64_t pw = 0;
    std::int64_t ph = 0;
    std::uint8_t* const* target = nullptr;
    int width = 0;
    int height = 0;
    double horizon = 0;  // R, pixels
    double turn = 0;
    PlanetAngles angles;
};

// One pixel's direction: the plane point (dx, dy), y up, seen through the stereographic projection.
// Its panorama position in 14.18 fixed point, or false when the direction is not shown.
inline bool PlanetPixelPosition(const PlanetRowSetup& s, double dx, double dy, std::int64_t& gx,
                                std::int64_t& gy) {
    const PlanetAngles& a = s.angles;
    const double rho = std::sqrt(dx * dx + dy * dy);
    const double elevation = 2 * std::atan(rho / s.horizon) - kHalfPi;
    const double azimuth = s.turn + std::atan2(-dx, dy);
    // Beyond a partial picture's sides the column lies past its last one, where the sampler finds
    // nothing; half a row below its bottom the nearest row would still be found.
    if (!(elevation >= a.below && elevation <= a.above)) return false;
    if (a.hasVisible) {
        if (!(elevation >= a.visibleBelow && elevation <= a.visibleAbove)) return false;
        if (a.visibleSpan < kTwoPi && Mod2Pi(azimuth - a.visibleRight) > a.visibleSpan) return false;
    }
    const double x = Mod2Pi(a.left - azimuth) * (static_cast<double>(s.pw) / a.span);
    const double y = (elevation - a.below) * (static_cast<double>(s.ph) / (a.above - a.below));
    gx = TruncToInt64(std::floor(x * kFixedOne));
    gy = TruncToInt64(std::floor(y * kFixedOne));
    // Rounding may carry an azimuth just short of a full turn onto the full turn itself.
    if (a.fullCircle && gx >= (s.pw << kFractionBits)) gx -= s.pw << kFractionBits;
    return true;
}

template <int Mode, bool Wrap>
void DrawPlanetRows(const PlanetRowSetup& s, int rowBegin, int rowEnd) {
    const double halfWidth = s.width / 2.0;
    const double halfHeight = s.height / 2.0;
    for (int k = rowBegin; k < rowEnd; ++k) {
        const double dy = k + 0.5 - halfHeight;
        std::uint8_t* out = s.target[k];
        for (int c = 0; c < s.width; ++c, out += 3) {
            std::int64_t gx = 0, gy = 0;
            if (PlanetPixelPosition(s, c + 0.5 - halfWidth, dy, gx, gy)) {
                view_sampling::Sample<Mode, kFractionBits, 3, Wrap>(s.source, s.pw, s.ph, gx, gy, out);
            } else {
                out[0] = out[1] = out[2] = 0;
            }
        }
    }
}

bool AllFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

PlanetView::~PlanetView() {
    ReleaseAndClear(panorama_);
    ReleaseAndClear(target_);
}

std::unique_ptr<PlanetView> CreatePlanetView(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    const std::uint64_t bytes = static_cast<std::uint64_t>(DibStride(width, 24)) * static_cast<std::uint64_t>(height);
    if (bytes > kMaxPixelBytes) return nullptr;
    std::unique_ptr<PlanetView> view(new (std::nothrow) PlanetView());
    if (!view) return nullptr;
    view->target_ = CreateBitmap24();
    if (view->target_ == nullptr || view->target_->Create(width, height) == 0) return nullptr;
    view->width_ = width;
    view->height_ = height;
    return view;
}

bool PlanetView::AttachPanorama(Panorama* panorama) {
    if (panorama == nullptr) return false;
    const Bitmap24* picture = panorama->GetPicture();
    if (picture == nullptr || picture->GetRows() == nullptr || picture->Width() <= 0 || picture->Height() <= 0)
        return false;
    const PanoramaView& rec = panorama->GetView();
    if (!AllFinite({rec.dAngleRight, rec.dAngleLeft, rec.dAngleAbove, rec.dAngleBelow, rec.dVisibleAngleAbove,
                    rec.dVisibleAngleBelow, rec.dVisibleAngleLeft, rec.dVisibleAngleRight}))
        return false;
    PlanetAngles a;
    a.span = Mod2Pi(rec.dAngleLeft - rec.dAngleRight);
    a.fullCircle = a.span == 0;
    if (a.fullCircle) a.span = kTwoPi;
    if (!(rec.dAngleAbove - rec.dAngleBelow > 0)) return false;
    if (picture->Width() / a.span > kMaxPixelsPerRadian ||
        picture->Height() / (rec.dAngleAbove - rec.dAngleBelow) > kMaxPixelsPerRadian)
        return false;
    a.left = rec.dAngleLeft;
    a.right = Mod2Pi(rec.dAngleRight);
    a.below = rec.dAngleBelow;
    a.above = rec.dAngleAbove;
    // The visible angles count when the view renderer would use them: a real vertical range; the
    // side angles only when either is set.
    if ((rec.dVisibleAngleAbove != 0 || rec.dVisibleAngleBelow != 0) &&
        rec.dVisibleAngleAbove - rec.dVisibleAngleBelow > 0) {
        a.hasVisible = true;
        a.visibleBelow = rec.dVisibleAngleBelow;
        a.visibleAbove = rec.dVisibleAngleAbove;
        a.visibleRight = 0;
        a.visibleSpan = kTwoPi;
        if (rec.dVisibleAngleLeft != 0 || rec.dVisibleAngleRight != 0) {
            a.visibleRight = Mod2Pi(rec.dVisibleAngleRight);
            a.visibleSpan = Mod2Pi(rec.dVisibleAngleLeft - rec.dVisibleAngleRight);
            if (a.visibleSpan == 0) a.visibleSpan = kTwoPi;
        }
    }

    panorama->AddRef();
    ReleaseAndClear(panorama_);
    panorama_ = panorama;
    angles_ = a;
    return true;
}

double PlanetView::SetZoom(double zoom) {
    if (!std::isfinite(zoom) || !(zoom > 0)) return zoom_;
    zoom_ = std::clamp(zoom, kPlanetMinimumZoom, kPlanetMaximumZoom);
    return zoom_;
}

double PlanetView::SetTurn(double azimuth) {
    if (!std::isfinite(azimuth)) return turn_;
    turn_ = Mod2Pi(azimuth);
    return turn_;
}

double PlanetView::GetHorizonRadius() const {
    return zoom_ * std::sqrt(static_cast<double>(width_) * width_ + static_cast<double>(height_) * height_) / 2;
}

bool PlanetView::Draw(int sampleMode) { return DrawRows(sampleMode, 0, height_); }

bool PlanetView::DrawRows(int sampleMode, int rowBegin, int rowEnd) const {
    if (panorama_ == nullptr || !view_sampling::IsKnownSampleMode(sampleMode)) return false;
    const Bitmap24* picture = panorama_->GetPicture();
    if (picture == nullptr || picture->GetRows() == nullptr || picture->Width() <= 0 || picture->Height() <= 0)
        return false;
    // The picture may have been replaced since it was attached: the angles still hold, the scales
    // follow its size at every draw.
    if (target_->Width() != width_ || target_->Height() != height_ || target_->GetRows() == nullptr) return false;
    PlanetRowSetup s;
    s.source = picture->GetRows();
    s.pw = picture->Width();
    s.ph = picture->Height();
    s.target = target_->GetRows();
    s.width = width_;
    s.height = height_;
    s.horizon = GetHorizonRadius();
    s.turn = turn_;
    s.angles = angles_;
    rowBegin = std::max(rowBegin, 0);
    rowEnd = std::min(rowEnd, height_);
    if (rowBegin >= rowEnd) return true;
    const bool wrap = angles_.fullCircle;
    const auto draw = [&](auto mode) {
        constexpr int kMode = decltype(mode)::value;
        if (wrap) {
            DrawPlanetRows<kMode, true>(s, rowBegin, rowEnd);
        } else {
            DrawPlanetRows<kMode, false>(s, rowBegin, rowEnd);
        }
    };
    switch (sampleMode) {
        case kSampleNearest: draw(std::integral_constant<int, kSampleNearest>{}); break;
        case kSampleBilinear: draw(std::integral_constant<int, kSampleBilinear>{}); break;
        default: draw(std::integral_constant<int, kSampleVerticalLinear>{}); break;
    }
    return true;
}

bool DrawPlanetInStrips(const PlanetView& view, int sampleMode, int threads) {
    std::atomic<bool> ok{true};
    RunInStrips(view.GetHeight(), threads, [&](int begin, int end) {
        if (!view.DrawRows(sampleMode, begin, end)) ok = false;
    });
    return ok;
}
