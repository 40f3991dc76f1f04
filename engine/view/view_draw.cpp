// Drawing the view: 16 × 16 blocks interpolated between grid nodes in 14.18 fixed point, the wrap
// across the panorama's seam, sampling, and the exact pole patch. The kernel works on a range of
// destination rows so that a driver can split one frame across threads.
#include "view/view_renderer.h"

#include "record/panorama.h"
#include "picture/strip_driver.h"
#include "view/view_draw_simd.h"
#include "view/view_math.h"
#include "view/view_sampling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <type_traits>

using namespace view_math;

// Everything one Draw needs besides the grid, computed once per call.
struct ViewDrawSetup {
    const std::uint8_t* const* source = nullptr;  // panorama rows, row 0 = dAngleBelow
    std::int64_t pw = 0;
    std::int64_t ph = 0;
    std::uint8_t* const* target = nullptr;  // target rows, row 0 = bottom
    int left = 0;                           // destination's left column and bottom row in the target
    int bottom = 0;
    int width = 0;  // drawn size
    int height = 0;
    std::int64_t period = 0;     // P: wrap period
    std::int64_t fullTurn = 0;   // T: added across the ±π seam of the grid
    std::int64_t offset = 0;     // X0: the azimuth as a panorama x
    bool fullCircle = false;    // a full circle: the last column and column 0 are neighbours
    int mode = 0;
    int rowBegin = 0;
    int rowEnd = 0;
    // Segments whose positions all lie in [0, limitX) × [0, limitY) may go eight pixels at a time.
    bool simd = false;
    view_simd::Source simdSource{};
    std::int64_t simdLimitX = 0;
    std::int64_t simdLimitY = 0;
};

namespace {

// Step 5: the interpolated x plus the azimuth offset, brought into [0, P) by one wrap. The order of
// the tests is that of the 32-bit form, where P is taken off first to stay inside the integer.
inline std::int64_t WrapPanoramaX(std::int64_t x, std::int64_t offset, std::int64_t period) {
    std::int64_t px = (x > 0 && period - x <= offset) ? (x - period) + offset : x + offset;
    if (px < 0) {
        px += period;
    } else if (px >= period) {
        px -= period;
    }
    return px;
}

// Grid nodes of one block, with the seam rule applied: a node whose x exceeds its left neighbour's
// by more than P/2 lies across the ±π line, and the left node is moved a full turn along.
struct BlockNodes {
    std::int64_t topLeftX, topLeftY, topRightX, topRightY;
    std::int64_t bottomLeftX, bottomLeftY, bottomRightX, bottomRightY;
};

inline BlockNodes LoadBlock(const ViewRenderer& r, int topRow, int column, const ViewDrawSetup& s) {
    BlockNodes n{r.GridX(topRow, column),     r.GridY(topRow, column),
                 r.GridX(topRow, column + 1), r.GridY(topRow, column + 1),
                 r.GridX(topRow + 1, column), r.GridY(topRow + 1, column),
                 r.GridX(topRow + 1, column + 1), r.GridY(topRow + 1, column + 1)};
    if (n.topRightX - n.topLeftX > s.period / 2) n.topLeftX += s.fullTurn;
    if (n.bottomRightX - n.bottomLeftX > s.period / 2) n.bottomLeftX += s.fullTurn;
    return n;
}

// The fast kernel: each destination row computes its edge values straight from the block's nodes
// (k steps of (difference >> 4) are k·(difference >> 4), exactly what stepping would reach).
template <int Mode, bool Wrap>
void DrawBlockRows(const ViewRenderer& r, const ViewDrawSetup& s) {
    const int blockColumns = (s.width + 15) / 16;
    const int bottomNodeRow = r.GridRows() - 1;
    for (int k = s.rowBegin; k < s.rowEnd; ++k) {
        const int topRow = bottomNodeRow - (k >> 4) - 1;
        const std::int64_t rowStep = k & 15;
        std::uint8_t* out = s.target[s.bottom + k] + static_cast<std::size_t>(s.left) * 3;
        for (int j = 0; j < blockColumns; ++j) {
            const BlockNodes n = LoadBlock(r, topRow, j, s);
            const std::int64_t leftX = n.bottomLeftX + rowStep * ((n.topLeftX - n.bottomLeftX) >> 4);
            const std::int64_t leftY = n.bottomLeftY + rowStep * ((n.topLeftY - n.bottomLeftY) >> 4);
            const std::int64_t rightX = n.bottomRightX + rowStep * ((n.topRightX - n.bottomRightX) >> 4);
            const std::int64_t rightY = n.bottomRightY + rowStep * ((n.topRightY - n.bottomRightY) >> 4);
            const std::int64_t stepX = (rightX - leftX) >> 4;
            const std::int64_t stepY = (rightY - leftY) >> 4;
            const int count = std::min(16, s.width - 16 * j);
            if constexpr (Mode != kSampleVerticalLinear) {
                // A segment inside the picture needs neither the wrap nor the range test.
                const std::int64_t firstX = leftX + s.offset, lastX = firstX + (count - 1) * stepX;
                const std::int64_t lastY = leftY + (count - 1) * stepY;
                if (s.simd && firstX >= 0 && lastX >= 0 && firstX < s.simdLimitX && lastX < s.simdLimitX &&
                    leftY >= 0 && lastY >= 0 && leftY < s.simdLimitY && lastY < s.simdLimitY) {
                    const auto x32 = static_cast<std::int32_t>(firstX), y32 = static_cast<std::int32_t>(leftY);
                    const auto sx = static_cast<std::int32_t>(stepX), sy = static_cast<std::int32_t>(stepY);
                    if constexpr (Mode == kSampleBilinear) {
                        view_simd::BilinearSegment(s.simdSource, x32, y32, sx, sy, count, out);
                    } else {
                        view_simd::NearestSegment(s.simdSource, x32, y32, sx, sy, count, out);
                    }
                    out += 3 * count;
                    continue;
                }
            }
            std::int64_t x = leftX;
            std::int64_t y = leftY;
            for (int c = 0; c < count; ++c, x += stepX, y += stepY, out += 3) {
                const std::int64_t px = WrapPanoramaX(x, s.offset, s.period);
                view_sampling::Sample<Mode, kFractionBits, 3, Wrap>(s.source, s.pw, s.ph, px, y, out);
            }
        }
    }
}

// The reference sampler: one switch per pixel, each mode written out on its own.
// A neighbour past the last column is column 0 of a full circle; past the last column or row of
// anything else it may only be asked for with no weight, and then stands for the pixel itself.
void SamplePlain(const ViewDrawSetup& s, std::int64_t x, std::int64_t y, std::uint8_t* out) {
    const auto pixel = [&](std::int64_t ix, std::int64_t iy, int c) -> int { return s.source[iy][ix * 3 + c]; };
    out[0] = out[1] = out[2] = 0;
    if (s.mode == kSampleNearest) {
        std::int64_t ix = x >> 18, iy = y >> 18;
        if (x & (1 << 17)) ++ix;
        if (y & (1 << 17)) ++iy;
        if (s.fullCircle && ix == s.pw) ix = 0;
        if (ix < 0 || ix >= s.pw || iy < 0 || iy >= s.ph) return;
        for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(pixel(ix, iy, c));
        return;
    }
    if (x < 0 || y < 0) return;
    const std::int64_t ix = x >> 18, iy = y >> 18;
    if (ix >= s.pw || iy >= s.ph) return;
    const int fx = static_cast<int>((x >> 10) & 255), fy = static_cast<int>((y >> 10) & 255);
    std::int64_t iy1 = iy + 1;
    if (iy1 == s.ph) {
        if (fy != 0) return;
        iy1 = iy;
    }
    if (s.mode == kSampleBilinear) {
        std::int64_t ix1 = ix + 1;
        if (ix1 == s.pw) {
            if (s.fullCircle) {
                ix1 = 0;
            } else if (fx == 0) {
                ix1 = ix;
            } else {
                return;
            }
        }
        for (int c = 0; c < 3; ++c) {
            const int v = pixel(ix, iy, c) * (256 - fx) * (256 - fy) + pixel(ix1, iy, c) * fx * (256 - fy) +
                          pixel(ix, iy1, c) * (256 - fx) * fy + pixel(ix1, iy1, c) * fx * fy;
            out[c] = static_cast<std::uint8_t>(v >> 16);
        }
    } else {
        std::int64_t rx = (x & (1 << 17)) ? ix + 1 : ix;
        if (rx == s.pw) {
            if (!s.fullCircle) return;
            rx = 0;
        }
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t>((pixel(rx, iy, c) * (256 - fy) + pixel(rx, iy1, c) * fy) >> 8);
    }
}

template <int Mode, bool Wrap>
void DrawExactPixels(const ViewRenderer& r, const ViewDrawSetup& s, int rowBegin, int rowEnd, int columnBegin,
                     int columnEnd, double sinPhi, double cosPhi, double hScale, double vScale,
                     std::int64_t belowOffset) {
    const double halfW = r.DrawnCentreColumn();
    const double halfH = r.DrawnCentreRow();
    for (int k = rowBegin; k < rowEnd; ++k) {
        std::uint8_t* out = s.target[s.bottom + k] + static_cast<std::size_t>(s.left + columnBegin) * 3;
        for (int c = columnBegin; c < columnEnd; ++c, out += 3) {
            std::int64_t gx, gy;
            ProjectViewPoint(c - halfW, k - halfH, sinPhi, cosPhi, r.GetFocalLength(), hScale, vScale, belowOffset,
                             gx, gy);
            view_sampling::Sample<Mode, kFractionBits, 3, Wrap>(s.source, s.pw, s.ph,
                                                                WrapPanoramaX(gx, s.offset, s.period), gy, out);
        }
    }
}

}  // namespace

bool ViewRenderer::PrepareDraw(int sampleMode, int rowBegin, int rowEnd, ViewDrawSetup& s) const {
    if (panorama_ == nullptr || !view_sampling::IsKnownSampleMode(sampleMode) || !gridX_) return false;
    const Bitmap24* picture = panorama_->GetPicture();
    if (picture == nullptr || picture->GetRows() == nullptr || picture->Width() <= 0 || picture->Height() <= 0)
        return false;
    // The target is shared: if somebody gave it another size, the rectangle may no longer fit.
    if (target_->GetRows() == nullptr || destLeft_ + static_cast<long long>(drawnWidth_) > target_->Width() ||
        destBottom_ < 0 || destBottom_ + static_cast<long long>(drawnHeight_) > target_->Height())
        return false;
    s.source = picture->GetRows();
    s.pw = picture->Width();
    s.ph = picture->Height();
    s.target = target_->GetRows();
    s.left = destLeft_;
    s.bottom = destBottom_;
    s.width = drawnWidth_;
    s.height = drawnHeight_;
    s.mode = sampleMode;
    s.rowBegin = std::max(rowBegin, 0);
    s.rowEnd = std::min(rowEnd, drawnHeight_);
    // A full circle wraps after its width: column pw − 1 is followed by column 0 (the converters
    // never repeat a column), and sampling reads across that seam. A partial panorama wraps a turn
    // later, as whole pixels, so that nothing of it repeats inside the view.
    s.fullCircle = fullCircle_;
    const std::int64_t periodPixels =
        fullCircle_ ? s.pw : TruncToInt64(static_cast<double>(s.pw - 1) * kTwoPi / horizontalSpan_);
    s.period = periodPixels << kFractionBits;
    s.fullTurn = TruncToInt64(kTwoPi * horizontalScale_);
    double turn = record_.dAngleLeft - azimuth_;
    if (turn < 0) turn += kTwoPi;
    s.offset = TruncToInt64(turn * horizontalScale_);
    // The eight-pixel path needs the picture as one block with 32-bit offsets and positions.
    const std::uint8_t* const* rows = picture->GetRows();
    const std::int64_t stride = s.ph > 1 ? rows[1] - rows[0] : 0;
    s.simd = view_simd::Available() && s.pw >= 3 && s.pw <= 8193 && s.ph >= 2 && s.ph <= 8192 &&
             stride >= 3 * s.pw && stride * s.ph < (std::int64_t{1} << 31) &&
             rows[s.ph - 1] == rows[0] + (s.ph - 1) * stride;
    s.simdSource = {rows[0], static_cast<std::int32_t>(stride)};
    s.simdLimitX = (s.pw - 2) << kFractionBits;
    s.simdLimitY = (s.ph - 1) << kFractionBits;
    // A full turn's wrap inside the picture would break the straight segment: keep segments below P.
    s.simdLimitX = std::min(s.simdLimitX, s.period);
    return true;
}

bool ViewRenderer::Draw(int sampleMode) { return DrawRows(sampleMode, 0, drawnHeight_); }

bool ViewRenderer::DrawRows(int sampleMode, int rowBegin, int rowEnd) const {
    ViewDrawSetup s;
    if (!PrepareDraw(sampleMode, rowBegin, rowEnd, s)) return false;
    const auto draw = [&](auto mode) {
        if (s.fullCircle) {
            DrawBlockRows<decltype(mode)::value, true>(*this, s);
        } else {
            DrawBlockRows<decltype(mode)::value, false>(*this, s);
        }
    };
    switch (sampleMode) {
        case kSampleNearest: draw(std::integral_constant<int, kSampleNearest>{}); break;
        case kSampleBilinear: draw(std::integral_constant<int, kSampleBilinear>{}); break;
        default: draw(std::integral_constant<int, kSampleVerticalLinear>{}); break;
    }
    DrawPolePatches(s);
    return true;
}

bool ViewRenderer::DrawRowsReference(int sampleMode, int rowBegin, int rowEnd) const {
    ViewDrawSetup s;
    if (!PrepareDraw(sampleMode, rowBegin, rowEnd, s)) return false;
    // Block rows from the bottom of the view upwards, blocks from the left; within a block the edges
    // step by (difference >> 4) per row and each row by (difference >> 4) per pixel.
    const int blockRows = viewHeight_ / 16;
    const int blockColumns = viewWidth_ / 16;
    for (int b = 0; b < blockRows; ++b) {
        const int topRow = blockRows - b - 1;
        for (int j = 0; j < blockColumns; ++j) {
            const BlockNodes n = LoadBlock(*this, topRow, j, s);
            std::int64_t leftX = n.bottomLeftX, leftY = n.bottomLeftY;
            std::int64_t rightX = n.bottomRightX, rightY = n.bottomRightY;
            for (int row = 0; row < 16; ++row) {
                const int k = 16 * b + row;
                std::int64_t x = leftX, y = leftY;
                for (int col = 0; col < 16; ++col) {
                    const int c = 16 * j + col;
                    if (k >= s.rowBegin && k < s.rowEnd && c < s.width) {
                        std::uint8_t* out = s.target[s.bottom + k] + static_cast<std::size_t>(s.left + c) * 3;
                        SamplePlain(s, WrapPanoramaX(x, s.offset, s.period), y, out);
                    }
                    x += (rightX - leftX) >> 4;
                    y += (rightY - leftY) >> 4;
                }
                leftX += (n.topLeftX - n.bottomLeftX) >> 4;
                leftY += (n.topLeftY - n.bottomLeftY) >> 4;
                rightX += (n.topRightX - n.bottomRightX) >> 4;
                rightY += (n.topRightY - n.bottomRightY) >> 4;
            }
        }
    }
    DrawPolePatches(s);
    return true;
}

void ViewRenderer::DrawPolePatches(const ViewDrawSetup& s) const {
    // Near the zenith and the nadir the grid's linear interpolation is wrong (the azimuth turns
    // through a full circle around the pole), so a 90 × 90 square around the pole is drawn exactly.
    const double a45 = (2 * halfVertical_ / viewHeight_) * 45;
    const double sinPhi = std::sin(elevation_), cosPhi = std::cos(elevation_);
    const std::int64_t belowOffset = TruncToInt64(record_.dAngleBelow * verticalScale_);
    for (double pole : {kHalfPi, -kHalfPi}) {
        const bool near = pole > 0 ? elevation_ + halfVertical_ + a45 >= kHalfPi
                                   : elevation_ - halfVertical_ - a45 <= -kHalfPi;
        int px = 0, py = 0;
        if (!near || !AnglesToViewPixel(azimuth_, pole, px, py)) continue;
        const long long r = static_cast<long long>(drawnHeight_) - py;
        const int rowBegin = static_cast<int>(std::clamp<long long>(r - 46, s.rowBegin, s.rowEnd));
        const int rowEnd = static_cast<int>(std::clamp<long long>(r + 44, s.rowBegin, s.rowEnd));
        const int columnBegin = static_cast<int>(std::clamp<long long>(px - 45LL, 0, s.width));
        const int columnEnd = static_cast<int>(std::clamp<long long>(px + 45LL, 0, s.width));
        if (rowBegin >= rowEnd || columnBegin >= columnEnd) continue;
        const auto draw = [&](auto mode) {
            if (s.fullCircle) {
                DrawExactPixels<decltype(mode)::value, true>(*this, s, rowBegin, rowEnd, columnBegin, columnEnd,
                                                             sinPhi, cosPhi, horizontalScale_, verticalScale_,
                                                             belowOffset);
            } else {
                DrawExactPixels<decltype(mode)::value, false>(*this, s, rowBegin, rowEnd, columnBegin, columnEnd,
                                                              sinPhi, cosPhi, horizontalScale_, verticalScale_,
                                                              belowOffset);
            }
        };
        switch (s.mode) {
            case kSampleNearest: draw(std::integral_constant<int, kSampleNearest>{}); break;
            case kSampleBilinear: draw(std::integral_constant<int, kSampleBilinear>{}); break;
            default: draw(std::integral_constant<int, kSampleVerticalLinear>{}); break;
        }
    }
}

bool DrawViewInStrips(const ViewRenderer& renderer, int sampleMode, int threads) {
    std::atomic<bool> ok{true};
    RunInStrips(renderer.GetDrawnHeight(), threads, [&](int begin, int end) {
        if (!renderer.DrawRows(sampleMode, begin, end)) ok = false;
    });
    return ok;
}
