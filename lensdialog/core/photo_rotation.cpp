/*
 * Turns photographs by the rotation slider's angle and keeps lens centres and shading in step with
 * the turned pixels. A position maps to an angle of −π/2 per 100. Angles within 0.00001 of ±π/2
 * count as quarter turns: pixels are moved without resampling, width and height are swapped, and
 * points and shade sides are remapped exactly. Any other angle gets a bounding box from
 * RotatedSize and is resampled by inverse mapping, with a cubic B-spline inside, bilinear weights
 * near the edges and white outside. RotatePoint uses the same RotatedSize and centre mapping as
 * ResampleRows, so a turned lens centre lands on the matching turned pixel.
 */
#include "photo_rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kQuarterTurnTolerance = 0.00001;

// A whole number held to the 32-bit range (NaN gives 0).
int HeldToInt(double v) {
    // The comparison is false only for NaN.
    if (!(v == v)) return 0;
    constexpr double kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined.
    return static_cast<int>(std::clamp(v, kLow, kHigh));
}

// x + 0.5 truncated toward zero.
double RoundHalfUpTrunc(double x) { return std::trunc(x + 0.5); }

// Uniform cubic B-spline kernel.
double BSpline(double x) {
    auto cube = [](double y) { return y > 0 ? y * y * y : 0.0; };
    // The weights are 2/3 at 0, 1/6 at ±1 and 0 from ±2 on, and four taps sum to 1. The kernel
    // smooths rather than interpolates, so even an exact source pixel comes out blended with its
    // neighbours.
    return (cube(x + 2) - 4 * cube(x + 1) + 6 * cube(x) - 4 * cube(x - 1)) / 6.0;
}

enum class Turn { None, Clockwise, CounterClockwise };

Turn QuarterTurnOf(double angle) {
    if (std::fabs(angle + kHalfPi) <= kQuarterTurnTolerance) return Turn::Clockwise;        // position 100
    if (std::fabs(angle - kHalfPi) <= kQuarterTurnTolerance) return Turn::CounterClockwise;  // position −100
    return Turn::None;
}

// Pixel (x, y) → (y, W − 1 − x) for −π/2 and (H − 1 − y, x) for +π/2 (rows counted from the bottom).
void QuarterTurnRows(const Bitmap24& src, Bitmap24& dst, Turn turn) {
    const int w = src.Width(), h = src.Height();
    std::uint8_t* const* out = dst.GetRows();
    std::uint8_t* const* in = src.GetRows();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = in[y];
        for (int x = 0; x < w; ++x) {
            const int nx = turn == Turn::Clockwise ? y : h - 1 - y;
            const int ny = turn == Turn::Clockwise ? w - 1 - x : x;
            std::uint8_t* p = out[ny] + nx * 3;
            p[0] = row[x * 3];
            p[1] = row[x * 3 + 1];
            p[2] = row[x * 3 + 2];
        }
    }
}

void ResampleRows(const Bitmap24& src, Bitmap24& dst, double angle) {
    const int w = src.Width(), h = src.Height();
    const int rw = dst.Width(), rh = dst.Height();
    const double c = std::cos(angle), s = std::sin(angle);
    const double halfW = w / 2.0, halfH = h / 2.0, halfRW = rw / 2.0, halfRH = rh / 2.0;
    std::uint8_t* const* in = src.GetRows();
    std::uint8_t* const* out = dst.GetRows();
    for (int i = 0; i < rh; ++i) {
        std::uint8_t* row = out[i];
        for (int j = 0; j < rw; ++j) {
            // Each target pixel, taken relative to the target centre, is turned back into source
            // coordinates about the source centre.
            const double u = halfW + c * (j - halfRW) + s * (i - halfRH);
            const double v = halfH + c * (i - halfRH) - s * (j - halfRW);
            std::uint8_t* p = row + j * 3;
            // The 4 × 4 kernel reads columns iu − 1 to iu + 2 and rows iv − 1 to iv + 2, so the
            // bounds 2 and w − 3 (and h − 3) keep every tap inside the photograph.
            if (u >= 2 && u <= w - 3 && v >= 2 && v <= h - 3) {
                const int iu = static_cast<int>(u), iv = static_cast<int>(v);
                const double fu = u - iu, fv = v - iv;
                double sum[3] = {0, 0, 0};
                for (int k = -1; k <= 2; ++k) {
                    const double wy = BSpline(fv - k);
                    const std::uint8_t* srcRow = in[iv + k];
                    for (int l = -1; l <= 2; ++l) {
                        const double weight = BSpline(l - fu) * wy;
                        const std::uint8_t* q = srcRow + (iu + l) * 3;
                        sum[0] += weight * q[0];
                        sum[1] += weight * q[1];
                        sum[2] += weight * q[2];
                    }
                }
                // The sum is clamped and then truncated rather than rounded.
                for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<std::uint8_t>(std::clamp(sum[ch], 0.0, 255.0));
            } else if (u >= 1 && u <= w - 1 && v >= 1 && v <= h - 1) {
                const int iu = static_cast<int>(u), iv = static_cast<int>(v);
                // The fractions are in 1/256 steps, and the shift by 16 divides by 256². For
                // example, fu = 128 and fv = 0 give (a + b) ÷ 2.
                const unsigned fu = static_cast<unsigned>((u - iu) * 256), fv = static_cast<unsigned>((v - iv) * 256);
                // On the last column or row the far neighbour has weight 0; it is not read past the edge.
                const int iu1 = std::min(iu + 1, w - 1), iv1 = std::min(iv + 1, h - 1);
                const std::uint8_t* a = in[iv] + iu * 3;
                const std::uint8_t* b = in[iv] + iu1 * 3;
                const std::uint8_t* d = in[iv1] + iu * 3;
                const std::uint8_t* e = in[iv1] + iu1 * 3;
                for (int ch = 0; ch < 3; ++ch)
                    p[ch] = static_cast<std::uint8_t>((a[ch] * (256 - fu) * (256 - fv) + b[ch] * fu * (256 - fv) +
                                                       d[ch] * (256 - fu) * fv + e[ch] * fu * fv) >> 16);
            } else {
                // Target pixels that map outside the photograph are white.
                p[0] = p[1] = p[2] = 255;
            }
        }
    }
}

}  // namespace

// Examples: 100 → −π/2 (the clockwise quarter turn), −100 → +π/2 and 50 → −π/4.
double RotationAngleForPosition(int position) { return -position * kHalfPi * 0.01; }

bool IsQuarterTurn(double angle) { return QuarterTurnOf(angle) != Turn::None; }

// Example: 4000 × 3000 at π/4 gives max(2475, 354) × 2 = 4950 on each side. Outside quarter turns,
// both sides are always even.
void RotatedSize(int width, int height, double angle, int& rotatedWidth, int& rotatedHeight) {
    if (QuarterTurnOf(angle) != Turn::None) {
        rotatedWidth = height;
        rotatedHeight = width;
        return;
    }
    const double c = std::cos(angle), s = std::sin(angle);
    const double hw = width / 2.0, hh = height / 2.0;
    rotatedWidth = 2 * static_cast<int>(std::max(std::fabs(RoundHalfUpTrunc(hw * c + hh * s)),
                                                 std::fabs(RoundHalfUpTrunc(hw * c - hh * s))));
    rotatedHeight = 2 * static_cast<int>(std::max(std::fabs(RoundHalfUpTrunc(hw * s + hh * c)),
                                                  std::fabs(RoundHalfUpTrunc(hw * s - hh * c))));
}

Bitmap24* RotatePhoto(const Bitmap24& photo, double angle) {
    const int w = photo.Width(), h = photo.Height();
    if (w <= 0 || h <= 0 || !std::isfinite(angle)) return nullptr;
    int rw = 0, rh = 0;
    RotatedSize(w, h, angle, rw, rh);
    Bitmap24* turned = CreateBitmap24();
    if (turned == nullptr) return nullptr;
    // The empty bitmap is released when the size is unusable or Create fails, so the caller gets
    // either a finished picture or null.
    if (rw <= 0 || rh <= 0 || turned->Create(rw, rh) == 0) {
        turned->Release();
        return nullptr;
    }
    const Turn turn = QuarterTurnOf(angle);
    if (turn != Turn::None)
        QuarterTurnRows(photo, *turned, turn);
    else
        ResampleRows(photo, *turned, angle);
    // Quality, comment and file name are carried over so that the turned photograph stands in for
    // the original.
    turned->SetQuality(photo.GetQuality());
    turned->SetComment(photo.GetComment());
    turned->SetFileName(photo.GetFileName());
    return turned;
}

void RotatePoint(int width, int height, double angle, int x, int y, int& rotatedX, int& rotatedY) {
    // A lens centre may lie anywhere (defaults files and locks are not checked for sense): the
    // arithmetic is done in doubles, exact for 32-bit coordinates, and the result is held to the
    // 32-bit range, so a centre far off the photograph stays far off on its own side.
    switch (QuarterTurnOf(angle)) {
    case Turn::Clockwise:
        rotatedX = y;
        rotatedY = HeldToInt(double(width) - 1 - x);
        return;
    case Turn::CounterClockwise:
        rotatedX = HeldToInt(double(height) - 1 - y);
        rotatedY = x;
        return;
    case Turn::None: break;
    }
    int rw = 0, rh = 0;
    RotatedSize(width, height, angle, rw, rh);
    const double c = std::cos(angle), s = std::sin(angle);
    const double dx = x - width / 2.0, dy = y - height / 2.0;
    // rw / 2 is integer division, the same centre ResampleRows uses for even sizes, and the offset
    // is rounded to the nearest pixel.
    rotatedX = HeldToInt(rw / 2 + std::round(c * dx - s * dy));
    rotatedY = HeldToInt(rh / 2 + std::round(c * dy + s * dx));
}

void RotateShadeSides(double angle, const double photoSides[4], double panoramaSides[4]) {
    enum { kLeft, kRight, kAbove, kBelow };
    switch (QuarterTurnOf(angle)) {
    case Turn::Clockwise:  // left → top, right → bottom, bottom → left, top → right
        panoramaSides[kAbove] = photoSides[kLeft];
        panoramaSides[kBelow] = photoSides[kRight];
        panoramaSides[kLeft] = photoSides[kBelow];
        panoramaSides[kRight] = photoSides[kAbove];
        return;
    case Turn::CounterClockwise:  // left → bottom, right → top, bottom → right, top → left
        panoramaSides[kBelow] = photoSides[kLeft];
        panoramaSides[kAbove] = photoSides[kRight];
        panoramaSides[kRight] = photoSides[kBelow];
        panoramaSides[kLeft] = photoSides[kAbove];
        return;
    case Turn::None:
        for (int i = 0; i < 4; ++i) panoramaSides[i] = photoSides[i];
        return;
    }
}
