#include "view/planet_view.h"

#include "picture/dib_section.h"
#include "picture/strip_driver.h"
#include "record/panorama.h"
#include "view/panorama_spans.h"
#include "view/view_math.h"
#include "view/view_sampling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>

using namespace view_math;

namespace {

// The row table's mark of a pixel whose elevation is not shown (no real row is this far down).
constexpr std::int64_t kNotShown = std::numeric_limits<std::int64_t>::min();
// Pictures up to this many pixels get the tables (16 bytes a pixel: a 4K screen's worth); larger
// ones are drawn by the plain kernel.
constexpr std::int64_t kMaxTablePixels = std::int64_t{1} << 23;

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

// The two halves of one pixel's position, shared by both kernels so that they compute the very
// same values. The row depends only on the distance from the middle (on the zoom, not the turn):
// the panorama row of plane point (dx, dy), y up, in 14.18 fixed point, or false when its elevation
// is not shown. Half a row below a picture's bottom the nearest row would still be found, hence the
// explicit test.
inline bool PlanetRowOf(const PlanetAngles& a, double horizon, std::int64_t ph, double dx, double dy,
                        std::int64_t& gy) {
    const double rho = std::sqrt(dx * dx + dy * dy);
    const double elevation = 2 * std::atan(rho / horizon) - kHalfPi;
    if (!(elevation >= a.below && elevation <= a.above)) return false;
    if (a.hasVisible && !(elevation >= a.visibleBelow && elevation <= a.visibleAbove)) return false;
    // Not negative (the elevation is not below the picture's bottom): a plain conversion.
    const double y = (elevation - a.below) * (static_cast<double>(ph) / (a.above - a.below));
    gy = static_cast<std::int64_t>(y * kFixedOne);
    return true;
}

// The angle of plane point (dx, dy) counter-clockwise from straight up: added to the turn, the
// point's azimuth.
inline double PlanetAngleOf(double dx, double dy) { return std::atan2(-dx, dy); }

// An angle brought into [0, 2π). The kernels' angles lie within a turn or two of that range, where
// adding or taking off one turn is exact enough and much cheaper than the general wrap.
inline double WrapTurn(double a) {
    if (a < 0) {
        a += kTwoPi;
        if (a < 0) a = Mod2Pi(a);
    } else if (a >= kTwoPi) {
        a -= kTwoPi;
        if (a >= kTwoPi) a = Mod2Pi(a);
    }
    return a;
}

// What turns an azimuth into a panorama column, copied into the kernel's locals (writing pixels
// through byte pointers would otherwise make the compiler read them again for every pixel).
struct ColumnMap {
    double left = 0;
    double scale = 0;           // pw / span
    std::int64_t fullTurn = 0;  // pw in 14.18 for a full circle, otherwise 0
    bool visibleSides = false;
    double visibleRight = 0;
    double visibleSpan = 0;
};

ColumnMap ColumnMapOf(const PlanetAngles& a, std::int64_t pw) {
    ColumnMap m;
    m.left = a.left;
    m.scale = static_cast<double>(pw) / a.span;
    m.fullTurn = a.fullCircle ? pw << kFractionBits : 0;
    m.visibleSides = a.hasVisible && a.visibleSpan < kTwoPi;
    m.visibleRight = a.visibleRight;
    m.visibleSpan = a.visibleSpan;
    return m;
}

// The panorama column of `azimuth` in 14.18 fixed point, or false when it is not shown. Beyond a
// partial picture's sides the column lies past its last one, where the sampler finds nothing.
inline bool PlanetColumnOf(const ColumnMap& m, double azimuth, std::int64_t& gx) {
    if (m.visibleSides && WrapTurn(azimuth - m.visibleRight) > m.visibleSpan) return false;
    // Not negative, and below 2^45 for any density a panorama may have: a plain conversion.
    gx = static_cast<std::int64_t>(WrapTurn(m.left - azimuth) * m.scale * kFixedOne);
    // Rounding may carry an azimuth just short of a full turn onto the full turn itself.
    if (m.fullTurn != 0 && gx >= m.fullTurn) gx -= m.fullTurn;
    return true;
}

// The plain kernel: every pixel from its plane point.
template <int Mode, bool Wrap>
void DrawPlanetRows(const PlanetRowSetup& s, int rowBegin, int rowEnd) {
    const double halfWidth = s.width / 2.0;
    const double halfHeight = s.height / 2.0;
    const ColumnMap columns = ColumnMapOf(s.angles, s.pw);
    for (int k = rowBegin; k < rowEnd; ++k) {
        const double dy = k + 0.5 - halfHeight;
        std::uint8_t* out = s.target[k];
        for (int c = 0; c < s.width; ++c, out += 3) {
            const double dx = c + 0.5 - halfWidth;
            std::int64_t gx = 0, gy = 0;
            if (PlanetRowOf(s.angles, s.horizon, s.ph, dx, dy, gy) &&
                PlanetColumnOf(columns, s.turn + PlanetAngleOf(dx, dy), gx)) {
                view_sampling::Sample<Mode, kFractionBits, 3, Wrap>(s.source, s.pw, s.ph, gx, gy, out);
            } else {
                out[0] = out[1] = out[2] = 0;
            }
        }
    }
}

// The fast kernel: the angle and the row of every pixel come from the tables, so a frame costs one
// wrap and one multiplication per pixel besides the sampling; the same values as the plain kernel.
template <int Mode, bool Wrap>
void DrawPlanetRowsFromTables(const PlanetRowSetup& s, const double* angles, const std::int64_t* rows, int rowBegin,
                              int rowEnd) {
    const ColumnMap columns = ColumnMapOf(s.angles, s.pw);
    const double turn = s.turn;
    const std::uint8_t* const* source = s.source;
    const std::int64_t pw = s.pw, ph = s.ph;
    const std::size_t width = static_cast<std::size_t>(s.width);
    for (int k = rowBegin; k < rowEnd; ++k) {
        const double* angle = angles + static_cast<std::size_t>(k) * width;
        const std::int64_t* row = rows + static_cast<std::size_t>(k) * width;
        std::uint8_t* out = s.target[k];
        for (std::size_t c = 0; c < width; ++c, out += 3) {
            const std::int64_t gy = row[c];
            std::int64_t gx = 0;
            if (gy != kNotShown && PlanetColumnOf(columns, turn + angle[c], gx)) {
                view_sampling::Sample<Mode, kFractionBits, 3, Wrap>(source, pw, ph, gx, gy, out);
            } else {
                out[0] = out[1] = out[2] = 0;
            }
        }
    }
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
    view->BuildAngleTable();
    return view;
}

void PlanetView::BuildAngleTable() {
    angleTable_.clear();
    const std::int64_t pixels = static_cast<std::int64_t>(width_) * height_;
    if (pixels > kMaxTablePixels) return;
    try {
        angleTable_.resize(static_cast<std::size_t>(pixels));
    } catch (const std::bad_alloc&) {
        angleTable_.clear();
        return;
    }
    const double halfWidth = width_ / 2.0, halfHeight = height_ / 2.0;
    for (int k = 0; k < height_; ++k)
        for (int c = 0; c < width_; ++c)
            angleTable_[static_cast<std::size_t>(k) * width_ + c] = PlanetAngleOf(c + 0.5 - halfWidth, k + 0.5 - halfHeight);
}

void PlanetView::BuildRowTable() {
    rowTableHorizon_ = 0;
    rowTableSourceHeight_ = 0;
    if (angleTable_.empty() || panorama_ == nullptr || panorama_->GetPicture() == nullptr) {
        rowTable_.clear();
        return;
    }
    try {
        rowTable_.resize(angleTable_.size());
    } catch (const std::bad_alloc&) {
        rowTable_.clear();
        return;
    }
    // The row depends on dx² + dy² only, and the plane points of mirrored pixels are exact negatives
    // of each other: one quarter of the picture gives all four.
    const double horizon = GetHorizonRadius();
    const std::int64_t ph = panorama_->GetPicture()->Height();
    const double halfWidth = width_ / 2.0, halfHeight = height_ / 2.0;
    const auto at = [this](int k, int c) -> std::int64_t& { return rowTable_[static_cast<std::size_t>(k) * width_ + c]; };
    for (int k = 0; k < (height_ + 1) / 2; ++k) {
        for (int c = 0; c < (width_ + 1) / 2; ++c) {
            std::int64_t gy = 0;
            if (!PlanetRowOf(angles_, horizon, ph, c + 0.5 - halfWidth, k + 0.5 - halfHeight, gy)) gy = kNotShown;
            at(k, c) = at(k, width_ - 1 - c) = at(height_ - 1 - k, c) = at(height_ - 1 - k, width_ - 1 - c) = gy;
        }
    }
    rowTableHorizon_ = horizon;
    rowTableSourceHeight_ = ph;
}

bool PlanetView::AttachPanorama(Panorama* panorama) {
    PanoramaSpans spans;
    if (!MeasurePanorama(panorama, spans)) return false;
    const PanoramaView& rec = panorama->GetView();
    PlanetAngles a;
    a.span = spans.horizontal;
    a.fullCircle = spans.fullCircle;
    a.left = rec.dAngleLeft;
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
    BuildRowTable();
    return true;
}

double PlanetView::SetZoom(double zoom) {
    if (!std::isfinite(zoom) || !(zoom > 0)) return zoom_;
    const double clamped = std::clamp(zoom, kPlanetMinimumZoom, kPlanetMaximumZoom);
    if (clamped != zoom_) {
        zoom_ = clamped;
        BuildRowTable();
    }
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

bool PlanetView::DrawRows(int sampleMode, int rowBegin, int rowEnd) const { return DrawRowsWith(true, sampleMode, rowBegin, rowEnd); }

bool PlanetView::DrawRowsReference(int sampleMode, int rowBegin, int rowEnd) const {
    return DrawRowsWith(false, sampleMode, rowBegin, rowEnd);
}

bool PlanetView::UsesTables() const {
    if (rowTable_.empty() || rowTable_.size() != angleTable_.size() || panorama_ == nullptr) return false;
    const Bitmap24* picture = panorama_->GetPicture();
    // Somebody may have given the panorama a picture of another height since the table was made.
    return picture != nullptr && picture->Height() == rowTableSourceHeight_ && rowTableHorizon_ == GetHorizonRadius();
}

bool PlanetView::DrawRowsWith(bool tables, int sampleMode, int rowBegin, int rowEnd) const {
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
    const bool fast = tables && UsesTables();
    const auto draw = [&](auto mode) {
        constexpr int kMode = decltype(mode)::value;
        if (fast) {
            if (wrap) {
                DrawPlanetRowsFromTables<kMode, true>(s, angleTable_.data(), rowTable_.data(), rowBegin, rowEnd);
            } else {
                DrawPlanetRowsFromTables<kMode, false>(s, angleTable_.data(), rowTable_.data(), rowBegin, rowEnd);
            }
        } else if (wrap) {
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
