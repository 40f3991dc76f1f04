#include "kestrin_curve.h"

#include <gtest/gtest.h>

namespace {

using corvato::BuildBezierLut;
using corvato::BuildBezierTable;
using corvato::BuildContrastLine;
using corvato::BuildToneLut;
using corvato::SaturationKeepBack;

TEST(ContrastLine, HandComputedEntries) {
    struct Case {
        int brightness, contrast, index, expected;
    };
    const Case cases[] = {
        {40, 0, 0, 40},      // C = 0 is the shift i + L
        {40, 0, 100, 140},
        {40, 0, 215, 255},   // clamped
        {-20, 20, 119, 92},  // C' = 50: 255 · (119 − 148) / 205 = −36, + 128
        {-20, 20, 0, 0},     // −184 + 128 clamps to 0
        {-20, 20, 243, 246},
        {40, 40, 100, 147},  // C' = 101: 255 · 12 / 154 = 19
        {40, 40, 50, 66},    // 255 · (−38) / 154 = −62.9 truncates towards zero to −62
        {10, -50, 0, 74},    // C' = −127: (−128) · 128 / 255 = −64.25 → −64, + 10 + 128
        {10, -50, 255, 201}, // 127 · 128 / 255 = 63.75 → 63, + 10 + 128
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildContrastLine(c.brightness, c.contrast)[c.index], c.expected)
            << "L " << c.brightness << " C " << c.contrast << " i " << c.index;
    }
}

TEST(ContrastLine, ExtremeContrastKeepsItsDivisorsPositive) {
    // C = 100 makes 255 − C' = 1: a hard step at the centre; beyond 100 the value is clamped.
    const corvato::ToneLut steep = BuildContrastLine(0, 100);
    EXPECT_EQ(steep[127], 0);
    EXPECT_EQ(steep[128], 128);
    EXPECT_EQ(steep[129], 255);
    EXPECT_EQ(BuildContrastLine(0, 1000), steep);
    EXPECT_EQ(BuildContrastLine(0, -1000), BuildContrastLine(0, -100));
}

TEST(SaturationKeepBack, FromSaturationAndKind) {
    struct Case {
        int saturation, kind, expected;
    };
    const Case cases[] = {{-100, 1, 100}, {0, 1, 50}, {100, 2, 0}, {-99, 1, 99},  // 99.5 truncates
                          {-100, 3, 0},   {0, 3, 0},  {150, 1, 0}, {-150, 2, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(SaturationKeepBack(c.saturation, c.kind), c.expected) << c.saturation << " kind " << c.kind;
}

TEST(BezierCurve, EndsAreFixedAndTheControlPointsFollowTheAngles) {
    // Strength 0 collapses both control points onto the ends of the diagonal: every table point
    // lies on the diagonal and the LUT between the offsets is the identity.
    for (int darkLift : {0, 128, 256}) {
        const corvato::BezierTable table = BuildBezierTable(200, darkLift, 77, 0);
        EXPECT_EQ(table[0].x, 0);
        EXPECT_EQ(table[49].x, 200);
        for (const corvato::CurvePoint& p : table) EXPECT_EQ(p.x, p.y);
        const corvato::ToneLut lut = BuildBezierLut(table, 30, 25);
        for (int k = 0; k < 256; ++k) EXPECT_EQ(lut[k], k) << k;
    }
    // Dark lift raises the curve above the diagonal near black; highlight lowers it near white.
    const corvato::BezierTable lifted = BuildBezierTable(255, 256, 0, 256);
    EXPECT_GT(lifted[5].y, lifted[5].x);
    const corvato::BezierTable held = BuildBezierTable(255, 0, 256, 256);
    EXPECT_LT(held[44].y, held[44].x);
}

TEST(ToneLut, KindOneLeavesTheMeasuredEndsToTheLine) {
    const corvato::ToneCurveInputs in{100, 60, 80, 20, 10, 20, 20, 1};
    const corvato::ToneLut lut = BuildToneLut(in);
    const corvato::ToneLut line = BuildContrastLine(20, 20);
    // Offsets 20 · 256 / 100 = 51 and 10 · 256 / 100 = 25: below 51 and from 230 on only the line acts.
    for (int k = 0; k < 51; ++k) EXPECT_EQ(lut[k], line[k]) << k;
    for (int k = 230; k < 256; ++k) EXPECT_EQ(lut[k], line[k]) << k;
    EXPECT_NE(lut[120], line[120]);
}

TEST(ToneLut, KindThreeIsTheLineAlone) {
    EXPECT_EQ(BuildToneLut({100, 0, 80, 30, 30, 40, 20, 3}), BuildContrastLine(40, 20));
}

TEST(ToneLut, ValuesOutOfRangeAreClamped) {
    // Percentages beyond 0 … 100 behave as their bounds; black and white offsets of 100 % each
    // leave no span, so only the line acts.
    EXPECT_EQ(BuildToneLut({250, -7, 180, 0, 0, 20, 20, 2}), BuildToneLut({100, 0, 100, 0, 0, 20, 20, 2}));
    EXPECT_EQ(BuildToneLut({100, 0, 80, 500, 500, 20, 20, 1}), BuildContrastLine(20, 20));
}

}  // namespace
