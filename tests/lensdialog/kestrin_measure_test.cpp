#include "corvato_filters.h"
#include "kestrin_measure.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using corvato::ValueCounts;

// A 160 × 160 picture (25 600 pixels, so the scaled bins equal the counts) with these grey values.
TestPicture PictureWithCounts(const std::vector<std::pair<int, int>>& valueCounts) {
    TestPicture picture(160, 160);
    int at = 0;
    for (auto [value, count] : valueCounts)
        for (int n = 0; n < count; ++n, ++at) picture.Set(at % 160, at / 160, {value, value / 2, 0});
    EXPECT_EQ(at, 25600);
    return picture;
}

// 300 pixels at 5, 2000 at 20, 20 000 at 128, 3300 at 250:
// black point: the running sum reaches 255 at bin 5 → field 3 = 5 · 100 / 256 = 1;
// white point: removing bins 255 … 250 leaves 22 300 ≤ 25 245, six bins → 249, field 4 = 6 · 100 / 256 = 2;
// D = 2300, U = 3300; the dark median (1150) is reached at bin 20, the bright one (1650) at bin 250;
// e = trunc(2300 / 25600 · 563.2) = 50, f = trunc((100 − 20 · 100 / 32) · 2.56) = trunc(38 · 2.56) = 97;
// g = trunc(3300 / 25600 · 563.2) = 72, h = trunc((100 − 6 · 100 / 16) · 1.536) = trunc(63 · 1.536) = 96;
// f = max(97, 96); fields 0 … 2 = 50 · 100 / 256, 72 · 100 / 256, 97 · 100 / 256 = 19, 28, 37.
TEST(KestrinMeasure, SyntheticHistogramGivesHandComputedFields) {
    ValueCounts counts{};
    counts[5] = 300;
    counts[20] = 2000;
    counts[128] = 20000;
    counts[250] = 3300;
    const FilterParams p = corvato::MeasureValueCounts(counts, 25600);
    EXPECT_EQ(p.blackPoint, 1);
    EXPECT_EQ(p.whiteMargin, 2);
    EXPECT_EQ(p.darkLift, 19);
    EXPECT_EQ(p.highlight, 28);
    EXPECT_EQ(p.curveStrength, 37);

    // The same through the library, from pixels whose largest channel carries the value.
    TestPicture picture = PictureWithCounts({{5, 300}, {20, 2000}, {128, 20000}, {250, 3300}});
    FilterParams out{};
    const std::uint64_t packed = getKestrinParamsFromUsualView(picture.bits.data(), 160, 160, &out);
    EXPECT_EQ(packed, (std::uint64_t{37} << 32) | 19u);
    EXPECT_EQ(out.blackPoint, 1);
    EXPECT_EQ(out.whiteMargin, 2);
    EXPECT_EQ(out.darkLift, 19);
    EXPECT_EQ(out.highlight, 28);
    EXPECT_EQ(out.curveStrength, 37);
}

TEST(KestrinMeasure, BinsAreScaledToAboutTwentyFiveThousandSixHundred) {
    ValueCounts counts{};
    counts[0] = 1;
    counts[1] = 2;
    counts[255] = 3;
    const std::array<int, 256> bins = corvato::ScaleValueCounts(counts, 7);
    // 25600 / 7 = 3657.14…: round(3657.14) = 3657, round(7314.29) = 7314, round(10971.43) = 10971.
    EXPECT_EQ(bins[0], 3657);
    EXPECT_EQ(bins[1], 7314);
    EXPECT_EQ(bins[255], 10971);
    EXPECT_EQ(bins[2], 0);
}

TEST(KestrinMeasure, HalfwayBinsRoundUpAndARunningSumOfExactly255IsTheBlackPoint) {
    // 2048 pixels: 12.5 per pixel. Bins 0 … 8 hold one pixel each (12.5 → 13), bin 9 eleven
    // (137.5 → 138): 9 · 13 + 138 = 255, reached exactly at bin 9. The other 2028 pixels sit at
    // 200 (25 350). Black point 9 → field 3 = 9 · 100 / 256 = 3. White point: 25 605 in all,
    // removing bins 255 … 200 (56 bins) leaves 255 ≤ 25 245 → 199, field 4 = 56 · 100 / 256 = 21.
    // Rounding down instead, or a black point that needs more than 255, would move it to bin 200.
    ValueCounts counts{};
    for (int k = 0; k <= 8; ++k) counts[k] = 1;
    counts[9] = 11;
    counts[200] = 2028;
    const std::array<int, 256> bins = corvato::ScaleValueCounts(counts, 2048);
    EXPECT_EQ(bins[0], 13);
    EXPECT_EQ(bins[9], 138);
    EXPECT_EQ(bins[200], 25350);
    const FilterParams p = corvato::MeasureValueCounts(counts, 2048);
    EXPECT_EQ(p.blackPoint, 3);
    EXPECT_EQ(p.whiteMargin, 21);
}

TEST(KestrinMeasure, OverlappingTailsSplitTheDifference) {
    // Everything at 128: black point 128, white point 255 − 128 = 127; m = (128 − 127 + 255) / 2 = 128:
    // field 3 = 127 · 100 / 256 = 49, field 4 = 128 · 100 / 256 = 50. Neither tail is dark or bright.
    ValueCounts counts{};
    counts[128] = 1000;
    const FilterParams p = corvato::MeasureValueCounts(counts, 1000);
    EXPECT_EQ(p.blackPoint, 49);
    EXPECT_EQ(p.whiteMargin, 50);
    EXPECT_EQ(p.darkLift, 0);
    EXPECT_EQ(p.highlight, 0);
    EXPECT_EQ(p.curveStrength, 0);
}

TEST(KestrinMeasure, OrdinaryTailsGiveNoAutomaticCurve) {
    // Values spread evenly over 90 … 189: black point 90 → field 3 = 35 ≥ 32; removing bins
    // 255 … 189 (67 bins) leaves 25 088 ≤ 25 245, white point 188 → field 4 = 67 · 100 / 256 = 26 ≥ 16.
    ValueCounts counts{};
    for (int v = 90; v < 190; ++v) counts[v] = 256;
    const FilterParams p = corvato::MeasureValueCounts(counts, 25600);
    EXPECT_EQ(p.blackPoint, 35);
    EXPECT_EQ(p.whiteMargin, 26);
    EXPECT_EQ(p.darkLift, 0);
    EXPECT_EQ(p.highlight, 0);
    EXPECT_EQ(p.curveStrength, 0);
}

TEST(KestrinMeasure, SmallShadowsAndHighlightsAreIgnored) {
    // 256 pixels at 0 and 400 at 255: both ends are extreme (fields 3 and 4 are 0), but
    // e = trunc(256 / 25600 · 563.2) = 5 and g = trunc(400 / 25600 · 563.2) = 8 are both ≤ 10, so
    // there is no automatic curve.
    ValueCounts counts{};
    counts[0] = 256;
    counts[255] = 400;
    counts[128] = 25600 - 656;
    const FilterParams p = corvato::MeasureValueCounts(counts, 25600);
    EXPECT_EQ(p.blackPoint, 0);
    EXPECT_EQ(p.whiteMargin, 0);
    EXPECT_EQ(p.darkLift, 0);
    EXPECT_EQ(p.highlight, 0);
    EXPECT_EQ(p.curveStrength, 0);
}

// Each pixel of a 12 × 12 picture gets its own value (index + 1), so the counts tell exactly
// which pixels a region chose.
std::set<std::pair<int, int>> Chosen(const ValueCounts& counts) {
    std::set<std::pair<int, int>> chosen;
    for (int v = 1; v <= 144; ++v)
        if (counts[v] == 1) chosen.insert({(v - 1) % 12, (v - 1) / 12});
    return chosen;
}

class RegionPicture : public ::testing::Test {
protected:
    RegionPicture() : picture(12, 12) {
        for (int i = 0; i < 144; ++i) picture.Set(i % 12, i / 12, {0, i + 1, 0});
        EXPECT_TRUE(corvato::DescribePicture24(picture.bits.data(), 12, 12, bits));
    }
    TestPicture picture;
    corvato::PictureBits bits;
    ValueCounts counts{};
};

TEST_F(RegionPicture, DiscTakesTheDocumentedRowsAndColumns) {
    // r = 3 around (5, 5): rows 2 … 7; row 2 has s = 0 and no column; rows 3 and 7 (s = √5) and 4
    // and 6 (s = √8) take columns 2 … 6; row 5 (s = 3) takes 2 … 7.
    std::set<std::pair<int, int>> expected;
    for (int row : {3, 4, 6, 7})
        for (int col = 2; col <= 6; ++col) expected.insert({col, row});
    for (int col = 2; col <= 7; ++col) expected.insert({col, 5});
    EXPECT_EQ(corvato::CountValuesDisc(bits, 5, 5, 3, counts), 26u);
    EXPECT_EQ(Chosen(counts), expected);

    // Clipped at the corner: rows 0 … 2 with columns 0 … 2 (s = 3), 0 … 1 (s = √8), 0 … 1 (s = √5).
    EXPECT_EQ(corvato::CountValuesDisc(bits, 0, 0, 3, counts), 7u);
    EXPECT_EQ(Chosen(counts), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}));
}

TEST_F(RegionPicture, RingTakesThePixelsStrictlyBetweenTheRadii) {
    // 1 < d² < 9: d² = 2, 4, 5, 8 → 4 + 4 + 8 + 4 pixels.
    EXPECT_EQ(corvato::CountValuesRing(bits, 5, 5, 1, 3, counts), 20u);
    for (auto [col, row] : Chosen(counts)) {
        const int d2 = (col - 5) * (col - 5) + (row - 5) * (row - 5);
        EXPECT_TRUE(d2 > 1 && d2 < 9) << col << "," << row;
    }
    // A negative inner radius bounds nothing: d² < 4 keeps the centre, 1 + 4 + 4 pixels.
    EXPECT_EQ(corvato::CountValuesRing(bits, 5, 5, -1, 2, counts), 9u);
    EXPECT_EQ(Chosen(counts).count({5, 5}), 1u);
}

TEST_F(RegionPicture, RegionsThatChooseNothingGiveZeroFields) {
    struct Case {
        const char* why;
        int kind;  // 0 disc, 1 ring
        int cx, cy, r1, r2;
    };
    const Case cases[] = {
        {"disc wholly left of the picture", 0, -50, 5, 10, 0},
        {"disc wholly below the picture", 0, 5, -20, 10, 0},
        {"disc of radius 0", 0, 5, 5, 0, 0},
        {"disc of negative radius", 0, 5, 5, -4, 0},
        {"ring wholly outside", 1, 100, 100, 2, 30},
        {"ring with inner = outer", 1, 5, 5, 3, 3},
        {"ring with inner > outer", 1, 5, 5, 5, 3},
        {"ring with negative outer radius", 1, 5, 5, -9, -3},
        {"ring with a huge centre", 1, 0x7fffffff, -0x7fffffff - 1, 0, 0x7fffffff},
    };
    for (const Case& c : cases) {
        FilterParams out{9, 9, 9, 9, 9};
        const std::uint64_t packed =
            c.kind == 0 ? getKestrinParamsFromLensViewFisheye(picture.bits.data(), 12, 12, c.cx, c.cy, c.r1, &out)
                        : getKestrinParamsFromLensViewRound(picture.bits.data(), 12, 12, c.cx, c.cy, c.r1, c.r2, &out);
        EXPECT_EQ(packed, 0u) << c.why;
        EXPECT_EQ(out.darkLift, 0) << c.why;
        EXPECT_EQ(out.highlight, 0) << c.why;
        EXPECT_EQ(out.curveStrength, 0) << c.why;
        EXPECT_EQ(out.blackPoint, 0) << c.why;
        EXPECT_EQ(out.whiteMargin, 0) << c.why;
    }
}

TEST_F(RegionPicture, HugeRadiiCoverTheWholePicture) {
    ValueCounts whole{};
    corvato::CountValuesWhole(bits, whole);
    EXPECT_EQ(corvato::CountValuesDisc(bits, 5, 5, 0x7fffffff, counts), 144u);
    EXPECT_EQ(counts, whole);
    EXPECT_EQ(corvato::CountValuesRing(bits, 5, 5, -1, 0x7fffffff, counts), 144u);
    EXPECT_EQ(counts, whole);
}

TEST(KestrinMeasure, EmptyNullOrAbsurdPicturesGiveZeroFields) {
    TestPicture small(4, 4);
    small.FillRandom(4);
    struct Case {
        BYTE* bits;
        int width, height;
    };
    const Case cases[] = {{nullptr, 4, 4}, {small.bits.data(), 0, 4}, {small.bits.data(), 4, -1},
                          {small.bits.data(), 0x7fffffff, 0x7fffffff}, {small.bits.data(), 1 << 20, 1 << 12}};
    for (const Case& c : cases) {
        FilterParams out{9, 9, 9, 9, 9};
        EXPECT_EQ(getKestrinParamsFromUsualView(c.bits, c.width, c.height, &out), 0u);
        EXPECT_EQ(out.blackPoint, 0);
        EXPECT_EQ(out.darkLift, 0);
        FilterParams disc{9, 9, 9, 9, 9};
        EXPECT_EQ(getKestrinParamsFromLensViewFisheye(c.bits, c.width, c.height, 2, 2, 2, &disc), 0u);
        EXPECT_EQ(disc.whiteMargin, 0);
    }
    EXPECT_EQ(getKestrinParamsFromUsualView(small.bits.data(), 4, 4, nullptr), 0u);
}

}  // namespace
