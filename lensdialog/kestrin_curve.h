// The tone curve of a Kestrin profile: a contrast line, and for curve kinds 1 and 2 a rational
// cubic Bézier from the black end to the white end in front of it, both folded into one 256-entry
// table. Everything here is built per call on the caller's stack; nothing is shared.
#pragma once

#include <array>
#include <cstdint>

namespace corvato {

// The inputs of the tone curve, as a profile and the measurement give them (unclamped).
struct ToneCurveInputs {
    int darkLift;       // p0, 0 … 100
    int highlight;      // p1, 0 … 100
    int curveStrength;  // p2, 0 … 100
    int blackPoint;     // t3, 0 … 100
    int whiteMargin;    // t4, 0 … 100
    int brightness;     // L
    int contrast;       // C, −100 … 100
    int curveKind;      // K, 1 … 3
};

struct CurvePoint {
    int x;
    int y;
};

inline constexpr int kBezierTablePoints = 50;
using BezierTable = std::array<CurvePoint, kBezierTablePoints>;
using ToneLut = std::array<std::uint8_t, 256>;

// The contrast line, offset by 128 and clamped to 0 … 255. `contrast` is clamped to −100 … 100 so
// that its divisors stay positive (the profiles use 0 … 40).
ToneLut BuildContrastLine(int brightness, int contrast);

// The 50-point table of the rational cubic Bézier over a span `span` with the curve values already
// scaled to 0 … 256.
BezierTable BuildBezierTable(int span, int scaledDarkLift, int scaledHighlight, int scaledStrength);

// The Bézier part of the LUT (before the contrast line) for black offset b0 and white offset w0.
ToneLut BuildBezierLut(const BezierTable& table, int blackOffset, int whiteOffset);

// The final LUT: contrast line after the Bézier curve (kinds 1 and 2) or the line alone (kind 3).
// Any other kind gives the identity.
ToneLut BuildToneLut(const ToneCurveInputs& inputs);

// How much of a dark pixel's saturation is kept back, 0 … 100: 100 for S = −100, 50 for 0, 0 for
// 100; always 0 for curve kind 3. `saturation` is clamped to −100 … 100 first.
int SaturationKeepBack(int saturation, int curveKind);

}  // namespace corvato
