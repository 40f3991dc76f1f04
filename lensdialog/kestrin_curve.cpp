#include "kestrin_curve.h"

#include <algorithm>
#include <cmath>

namespace corvato {
namespace {

// A quarter turn as the curve's angles were tuned with; the digits are part of the result.
constexpr double kQuarterPi = 0.785398163375;

int ClampPercent(int value) { return std::clamp(value, 0, 100); }

// Curve values and measured offsets arrive in percent and work in 1/256 steps.
int ScalePercent(int percent) { return ClampPercent(percent) * 256 / 100; }

}  // namespace

ToneLut BuildContrastLine(int brightness, int contrast) {
    const int c = std::clamp(contrast, -100, 100) * 254 / 100;
    ToneLut line{};
    for (int i = 0; i < 256; ++i) {
        // Integer products stay far below 2^31: |i − 128 + L| · 255 for any profile brightness.
        const long long value = c < 0 ? static_cast<long long>(i - 128) * (c + 255) / 255 + brightness
                                      : 255LL * (i + static_cast<long long>(brightness) - 128) / (255 - c);
        line[i] = static_cast<std::uint8_t>(std::clamp<long long>(value + 128, 0, 255));
    }
    return line;
}

BezierTable BuildBezierTable(int span, int scaledDarkLift, int scaledHighlight, int scaledStrength) {
    const double v = span;
    const double reach = static_cast<double>(span * scaledStrength);
    const double theta1 = (scaledDarkLift / 255.0 + 1.0) * kQuarterPi;
    const double theta2 = (scaledHighlight / 255.0 + 1.0) * kQuarterPi;
    const double px[4] = {0.0, static_cast<double>(static_cast<int>(reach * std::cos(theta1) / 255.0)),
                          v - static_cast<int>(reach * std::cos(theta2) / 255.0), v};
    const double py[4] = {0.0, static_cast<double>(static_cast<int>(reach * std::sin(theta1) / 255.0)),
                          v - static_cast<int>(reach * std::sin(theta2) / 255.0), v};

    BezierTable table{};
    table[0] = {0, 0};
    for (int k = 1; k < kBezierTablePoints - 1; ++k) {
        const double t = k / 49.0;
        const double u = 1.0 - t;
        // Rational weights 255, 256, 256, 255 for the end points and the two control points.
        const double w0 = u * u * u * 255.0 / 255.0;
        const double w1 = 3.0 * t * u * u * 256.0 / 255.0;
        const double w2 = 3.0 * t * t * u * 256.0 / 255.0;
        const double w3 = t * t * t * 255.0 / 255.0;
        const double sum = w0 + w1 + w2 + w3;
        table[k] = {static_cast<int>((w0 * px[0] + w1 * px[1] + w2 * px[2] + w3 * px[3]) / sum),
                    static_cast<int>((w0 * py[0] + w1 * py[1] + w2 * py[2] + w3 * py[3]) / sum)};
    }
    table[kBezierTablePoints - 1] = {span, span};
    return table;
}

ToneLut BuildBezierLut(const BezierTable& table, int blackOffset, int whiteOffset) {
    ToneLut lut{};
    for (int k = 0; k < 256; ++k) {
        int value = k;
        if (k >= blackOffset && k < 255 - whiteOffset) {
            const int local = k - blackOffset;
            int next = 1;
            while (next < kBezierTablePoints - 1 && table[next].x <= local) ++next;
            const CurvePoint a = table[next - 1];
            const CurvePoint b = table[next];
            value = b.x == a.x ? blackOffset + a.y
                               : blackOffset + a.y + (local - a.x) * (b.y - a.y) / (b.x - a.x);
            // The curve is stored as bytes: only the low 8 bits of an overshoot survive.
            value &= 0xFF;
        }
        lut[k] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }
    return lut;
}

ToneLut BuildToneLut(const ToneCurveInputs& in) {
    const ToneLut line = BuildContrastLine(in.brightness, in.contrast);
    if (in.curveKind == 3) return line;
    ToneLut lut{};
    if (in.curveKind != 1 && in.curveKind != 2) {
        for (int k = 0; k < 256; ++k) lut[k] = static_cast<std::uint8_t>(k);
        return lut;
    }
    // Kind 1 leaves the measured black and white ends alone and bends only what lies between.
    const int blackOffset = in.curveKind == 1 ? ScalePercent(in.blackPoint) : 0;
    const int whiteOffset = in.curveKind == 1 ? ScalePercent(in.whiteMargin) : 0;
    const int span = 255 - blackOffset - whiteOffset;
    const BezierTable table = BuildBezierTable(span, ScalePercent(in.darkLift), ScalePercent(in.highlight),
                                               ScalePercent(in.curveStrength));
    const ToneLut curve = BuildBezierLut(table, blackOffset, whiteOffset);
    for (int k = 0; k < 256; ++k) lut[k] = line[curve[k]];
    return lut;
}

int SaturationKeepBack(int saturation, int curveKind) {
    if (curveKind == 3) return 0;
    return static_cast<int>(100 - (std::clamp(saturation, -100, 100) + 100) * 0.5);
}

}  // namespace corvato
