#include "corvato_filters.h"
#include "kestrin_curve.h"
#include "kestrin_profiles.h"
#include "kestrin_tone.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

namespace {

class KestrinFilter : public ::testing::Test {
protected:
    // The shared library and the kernels linked into this test keep separate ready flags.
    void SetUp() override {
        initKestrinFilterProfiles();
        corvato::InitKestrinProfiles();
    }
};

// A one-row picture holding `colours`, filtered through the library's entry point.
std::vector<Rgb> FilterColours(const std::vector<Rgb>& colours, int profile, FilterParams& params) {
    TestPicture picture(static_cast<int>(colours.size()), 1);
    for (int i = 0; i < picture.width; ++i) picture.Set(i, 0, colours[i]);
    affectKestrinFilterProfile(picture.bits.data(), picture.width, 1, profile, &params);
    std::vector<Rgb> out;
    for (int i = 0; i < picture.width; ++i) out.push_back(picture.Get(i, 0));
    return out;
}

struct PixelCase {
    const char* why;
    Rgb in;
    Rgb out;
};

// Profile 9 (curve kind 3: contrast line alone, C = 0, L = 40, hence LUT[k] = min(255, k + 40);
// S = 100 but kind 3 keeps nothing back, a = 0).
TEST_F(KestrinFilter, ContrastLineProfileGivesHandComputedPixels) {
    const PixelCase cases[] = {
        // V = 200 → 240; s = 255 · 150 / 200 = 191; hue 60 · 50 / 150 = 20, f = 1/3, green rises:
        // trunc((1 − (2/3) · 191 / 256) · 240) = 120; blue (256 − 191) · 240 / 256 = 60.
        {"red largest, green rising", {200, 100, 50}, {240, 120, 60}},
        // Green largest, hue 120 + 60 · (50 − 100) / 150 = 100, f = 2/3, red falls:
        // trunc((1 − (2/3) · 191 / 256) · 240) = 120.
        {"green largest, red falling", {100, 200, 50}, {120, 240, 60}},
        {"grey", {100, 100, 100}, {140, 140, 140}},
        {"grey clamps at white", {250, 250, 250}, {255, 255, 255}},
        {"black", {0, 0, 0}, {40, 40, 40}},
    };
    std::vector<Rgb> in;
    for (const PixelCase& c : cases) in.push_back(c.in);
    FilterParams params{1, 2, 3, 0, 0};
    const std::vector<Rgb> out = FilterColours(in, 9, params);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(out[i], cases[i].out) << cases[i].why;
    EXPECT_EQ(params.darkLift, 100);
    EXPECT_EQ(params.highlight, 0);
    EXPECT_EQ(params.curveStrength, 80);
}

// Profile 16 (curve kind 1, S = 0 so a = 50, L = −20, C = 20) with black point 10 and white
// margin 5: offsets 10 · 256 / 100 = 25 and 5 · 256 / 100 = 12, span 218. Curve values 0, 60, 100
// scale to 0, 153, 256: control points (154, 154) at π/4 and (218 − 67, 218 − 208) = (151, 10) at
// 1.6 · π/4. The 50-point table has (155, 94) and (158, 96), so V = 180 (local 155) maps to
// 25 + 94 = 119, and the contrast line (C' = 50) gives 255 · (119 − 148) / 205 + 128 = 92.
TEST_F(KestrinFilter, ToneCurveProfileGivesHandComputedPixels) {
    const PixelCase cases[] = {
        // s = ((50 · 180) / 255 − 50 + 255) · 120 / 180 = 240 · 120 / 180 = 160; hue 30, f = 1/2:
        // green trunc((1 − 0.5 · 160 / 256) · 92) = 63; blue (256 − 160) · 92 / 256 = 34.
        {"red largest", {180, 120, 60}, {92, 63, 34}},
        // Blue largest, hue 240 + 60 · (60 − 120) / 120 = 210, f = 1/2, green falls: 63.
        {"blue largest", {60, 120, 180}, {34, 63, 92}},
        // V = 200 → 117, s = 183: both largest channels take V', the smallest (73 · 117) / 256 = 33.
        {"two largest tie", {200, 200, 50}, {117, 117, 33}},
        {"two smallest tie", {200, 50, 50}, {117, 33, 33}},
        {"grey", {180, 180, 180}, {92, 92, 92}},
    };
    std::vector<Rgb> in;
    for (const PixelCase& c : cases) in.push_back(c.in);
    FilterParams params{0, 0, 0, 10, 5};
    const std::vector<Rgb> out = FilterColours(in, 16, params);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(out[i], cases[i].out) << cases[i].why;
    EXPECT_EQ(params.blackPoint, 10);
    EXPECT_EQ(params.whiteMargin, 5);
}

TEST_F(KestrinFilter, GreyPixelsGoThroughTheLutOnly) {
    const FilterParams measured{0, 0, 0, 7, 3};
    for (int profile = 1; profile < corvato::kKestrinProfileCount; ++profile) {
        const corvato::KestrinProfile& p = *corvato::KestrinProfileAt(profile);
        const corvato::ToneLut lut = corvato::BuildToneLut(
            {p.darkLift, p.highlight, p.curveStrength, measured.blackPoint, measured.whiteMargin, p.brightness,
             p.contrast, p.curveKind});
        std::vector<Rgb> greys;
        for (int v = 0; v < 256; ++v) greys.push_back({v, v, v});
        FilterParams params = measured;
        const std::vector<Rgb> out = FilterColours(greys, profile, params);
        for (int v = 0; v < 256; ++v) {
            const int want = lut[v];
            ASSERT_EQ(out[v], (Rgb{want, want, want})) << "profile " << profile << " value " << v;
        }
    }
}

TEST_F(KestrinFilter, ProfilesOutsideOneToSixteenLeaveThePixelsAndZeroTheCurveValues) {
    for (int index : {0, 17, -1, 1000}) {
        TestPicture picture(7, 3);
        picture.FillRandom(5);
        const std::vector<std::uint8_t> before = picture.bits;
        FilterParams params{11, 22, 33, 44, 55};
        affectKestrinFilterProfile(picture.bits.data(), picture.width, picture.height, index, &params);
        EXPECT_EQ(picture.bits, before) << index;
        EXPECT_EQ(params.darkLift, 0) << index;
        EXPECT_EQ(params.highlight, 0) << index;
        EXPECT_EQ(params.curveStrength, 0) << index;
        EXPECT_EQ(params.blackPoint, 44) << index;
        EXPECT_EQ(params.whiteMargin, 55) << index;
    }
}

TEST_F(KestrinFilter, UnusablePicturesAreNotTouched) {
    FilterParams params{};
    affectKestrinFilterProfile(nullptr, 10, 10, 3, &params);
    EXPECT_EQ(params.darkLift, 80);  // the curve values are still handed back
    affectKestrinFilterProfile(nullptr, 10, 10, 3, nullptr);

    // A small buffer with absurd claimed sizes: nothing may be read or written.
    TestPicture picture(4, 4);
    picture.FillRandom(9);
    const std::vector<std::uint8_t> before = picture.bits;
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-4, 4}, {0x7fffffff, 0x7fffffff}, {1 << 20, 1 << 12}}) {
        affectKestrinFilterProfile(picture.bits.data(), w, h, 3, &params);
        EXPECT_EQ(picture.bits, before) << w << "×" << h;
    }
}

TEST_F(KestrinFilter, CurveKindsOneAndTwoDifferOnlyThroughTheMeasuredEnds) {
    // Profiles 1 and 2 share every value except the curve kind.
    TestPicture a(64, 64), b(64, 64);
    a.FillRandom(21);
    b.bits = a.bits;
    FilterParams pa{0, 0, 0, 0, 0}, pb{0, 0, 0, 0, 0};
    affectKestrinFilterProfile(a.bits.data(), 64, 64, 1, &pa);
    affectKestrinFilterProfile(b.bits.data(), 64, 64, 2, &pb);
    EXPECT_EQ(a.bits, b.bits);

    a.FillRandom(21);
    b.bits = a.bits;
    FilterParams qa{0, 0, 0, 20, 20}, qb{0, 0, 0, 20, 20};
    affectKestrinFilterProfile(a.bits.data(), 64, 64, 1, &qa);
    affectKestrinFilterProfile(b.bits.data(), 64, 64, 2, &qb);
    EXPECT_NE(a.bits, b.bits);
}

// The fast kernels (scalar and AVX2) against the literal formulas over every colour, for keep-back values 100, 50 and
// 0, and a scrambled LUT (with a = 37) so that V' is independent of V.
TEST_F(KestrinFilter, FastKernelMatchesTheReferenceForEveryColour) {
    std::vector<corvato::KestrinTone> tones;
    for (int profile : {1, 16, 7}) {
        tones.push_back(corvato::MakeKestrinTone(*corvato::KestrinProfileAt(profile), FilterParams{0, 0, 0, 8, 4}));
    }
    corvato::ToneLut scrambled{};
    std::mt19937 rng(3);
    for (auto& entry : scrambled) entry = static_cast<std::uint8_t>(rng());
    tones.push_back(corvato::MakeKestrinTone(scrambled, 37));
    ASSERT_EQ(tones[0].keepBack, 100);
    ASSERT_EQ(tones[1].keepBack, 50);
    ASSERT_EQ(tones[2].keepBack, 0);

    const bool vector = corvato::KestrinAvx2Available();
    if (!vector) std::printf("AVX2 is not available here: only the scalar fast kernel is compared\n");
    // 4093 pixels a row: every row also ends in a scalar tail after the eight-pixel steps.
    constexpr int kWidth = 4093;
    constexpr int kRows = ((1 << 24) + kWidth - 1) / kWidth;
    std::vector<std::uint8_t> reference(kWidth * 3), fast(kWidth * 3), wide(kWidth * 3);
    for (std::size_t t = 0; t < tones.size(); ++t) {
        for (int row = 0; row < kRows; ++row) {
            for (int x = 0; x < kWidth; ++x) {
                const int colour = (row * kWidth + x) & 0xFFFFFF;
                for (int c = 0; c < 3; ++c) reference[3 * x + c] = static_cast<std::uint8_t>(colour >> (8 * c));
            }
            fast = wide = reference;
            corvato::KestrinRowReference(reference.data(), kWidth, tones[t]);
            corvato::KestrinRowFast(fast.data(), kWidth, tones[t]);
            if (vector) corvato::KestrinRowAvx2(wide.data(), kWidth, tones[t]);
            if (fast != reference || (vector && wide != reference)) {
                for (int x = 0; x < kWidth; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const int at = 3 * x + c;
                        ASSERT_EQ(fast[at], reference[at]) << "scalar, tone " << t << " pixel " << row * kWidth + x;
                        if (vector) {
                            ASSERT_EQ(wide[at], reference[at]) << "AVX2, tone " << t << " pixel " << row * kWidth + x;
                        }
                    }
            }
        }
    }
}

TEST_F(KestrinFilter, TwoThreadsFilteringAtOnceGiveTheSerialResults) {
    constexpr int kW = 640, kH = 480;
    TestPicture first(kW, kH), second(kW, kH);
    first.FillRandom(1);
    second.FillRandom(2);
    const FilterParams params{0, 0, 0, 12, 6};

    // Serial results: profile 11 (kind 2, a = 100) and profile 16 (kind 1, a = 50).
    TestPicture firstSerial = first, secondSerial = second;
    FilterParams p1 = params, p2 = params;
    affectKestrinFilterProfile(firstSerial.bits.data(), kW, kH, 11, &p1);
    affectKestrinFilterProfile(secondSerial.bits.data(), kW, kH, 16, &p2);

    for (int round = 0; round < 4; ++round) {
        TestPicture a = first, b = second;
        FilterParams pa = params, pb = params;
        std::thread ta([&] { affectKestrinFilterProfile(a.bits.data(), kW, kH, 11, &pa); });
        std::thread tb([&] { affectKestrinFilterProfile(b.bits.data(), kW, kH, 16, &pb); });
        ta.join();
        tb.join();
        ASSERT_EQ(a.bits, firstSerial.bits) << round;
        ASSERT_EQ(b.bits, secondSerial.bits) << round;
    }
}

}  // namespace
