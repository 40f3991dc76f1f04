// The fast conversion kernels against the plain ones, and strips on threads against one strip.
#include "lens/lens_conversion.h"
#include "lens/lens_conversion_kernels.h"
#include "lens/lens_conversion_test_support.h"
#include "record/panorama_view.h"

#include <gtest/gtest.h>

#include <random>

using namespace conversion_test;

namespace {

// Random but usable geometries, including rings cut by the photo edges and centres off the photo.
RoundLensConversion RandomRoundLens(std::mt19937& rng, const LensCurve* curve) {
    std::uniform_real_distribution<double> unit(0, 1);
    RoundLensConversion lens = MakeRoundLens(curve);
    lens.ptCenterX = static_cast<int>(unit(rng) * 260) - 30;
    lens.ptCenterY = static_cast<int>(unit(rng) * 200) - 20;
    lens.nRadiusInner = static_cast<int>(unit(rng) * 40);
    lens.nRadiusOuter = lens.nRadiusInner + 1 + static_cast<int>(unit(rng) * 150);
    lens.dAngleNorthDirection = unit(rng) * kTwoPi;
    if (unit(rng) < 0.5) {
        lens.dAngleRight = unit(rng) * kTwoPi;
        lens.dAngleLeft = unit(rng) * kTwoPi;
    }
    lens.dAngleAbove = 0.8 - unit(rng) * 0.5;
    lens.dAngleBelow = -1.2 + unit(rng) * 0.5;
    lens.profile.bMirror = unit(rng) < 0.5;
    lens.bReverseVertical = unit(rng) < 0.5;
    return lens;
}

TEST(LensConversionKernels, RoundFastEqualsPlain) {
    Curve straight, bulging(2.0);
    Ref<Bitmap24> photo = MakeNoise(230, 170, 11);
    std::mt19937 rng(1234);
    int converted = 0;
    for (int trial = 0; trial < 40; ++trial) {
        RoundLensConversion lens = RandomRoundLens(rng, trial % 2 ? &bulging.curve : &straight.curve);
        const int W = 37 + trial * 5, H = 11 + trial;
        for (SampleMode mode : {kSampleNearest, kSampleBilinear, kSampleVerticalLinear}) {
            Ref<Bitmap24> fast = MakeBlank(W, H), plain = MakeBlank(W, H);
            PanoramaView a, b;
            RoundLensConversion l1 = lens, l2 = lens;
            const ConversionStatus s1 = ConvertRoundWithKernel(l1, photo.get(), fast.get(), a, mode, 1, ConversionKernel::kFast);
            const ConversionStatus s2 =
                ConvertRoundWithKernel(l2, photo.get(), plain.get(), b, mode, 1, ConversionKernel::kReference);
            ASSERT_EQ(s1, s2);
            if (s1 != ConversionStatus::kOk) continue;
            ++converted;
            ASSERT_TRUE(SamePixels(*fast, *plain)) << "trial " << trial << " mode " << mode;
        }
    }
    EXPECT_GT(converted, 60);  // most random rings reach the photo
}

TEST(LensConversionKernels, FisheyeFastEqualsPlain) {
    Curve straight, bulging(2.0);
    Ref<Bitmap24> photo = MakeNoise(210, 180, 12);
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 24; ++trial) {
        FisheyeLensConversion lens = MakeFisheyeLens(trial % 2 ? &bulging.curve : &straight.curve);
        lens.profile.curveInUse = trial % 2 != 0;
        lens.ptCenterX = 60 + static_cast<int>(unit(rng) * 90);
        lens.ptCenterY = 50 + static_cast<int>(unit(rng) * 80);
        lens.nRadiusOuter = 40 + static_cast<int>(unit(rng) * 100);
        lens.profile.dAngleAbove = 1.0 + unit(rng) * 1.2;
        lens.dAngleLeft = 0.2 + unit(rng) * 1.6;
        lens.dAngleRight = kTwoPi - 0.2 - unit(rng) * 1.6;
        lens.dAngleAbove = 0.1 + unit(rng) * 1.4;
        lens.dAngleBelow = -0.1 - unit(rng) * 1.4;
        lens.dAngleNorthDirection = unit(rng) * kTwoPi;
        const int W = 30 + trial * 3, H = 25 + trial * 2;
        Ref<Bitmap24> fast = MakeBlank(W, H), plain = MakeBlank(W, H);
        PanoramaView a, b;
        FisheyeLensConversion l1 = lens, l2 = lens;
        ASSERT_EQ(ConvertFisheyeWithKernel(l1, photo.get(), fast.get(), a, 1, ConversionKernel::kFast),
                  ConversionStatus::kOk);
        ASSERT_EQ(ConvertFisheyeWithKernel(l2, photo.get(), plain.get(), b, 1, ConversionKernel::kReference),
                  ConversionStatus::kOk);
        ASSERT_TRUE(SamePixels(*fast, *plain)) << "trial " << trial;
    }
}

TEST(LensConversionKernels, StripsOnThreadsGiveTheSamePixels) {
    Curve curve(2.0);
    Ref<Bitmap24> photo = MakeNoise(400, 300, 13);
    RoundLensConversion round = MakeRoundLens(&curve.curve);
    round.ptCenterX = 200;
    round.ptCenterY = 150;
    round.nRadiusOuter = 140;
    FisheyeLensConversion fisheye = MakeFisheyeLens(&curve.curve);
    fisheye.profile.curveInUse = true;
    fisheye.ptCenterX = 200;
    fisheye.ptCenterY = 150;
    fisheye.nRadiusOuter = 160;  // cut by the photo's top and bottom
    for (bool reverse : {false, true}) {
        round.bReverseVertical = reverse;
        Ref<Bitmap24> one = MakeBlank(301, 97);
        PanoramaView view;
        ASSERT_EQ(ConvertRoundToPicture(round, photo.get(), one.get(), view, kSampleBilinear, 1), ConversionStatus::kOk);
        for (int threads : {2, 3, 8, 500}) {
            Ref<Bitmap24> many = MakeBlank(301, 97);
            ASSERT_EQ(ConvertRoundToPicture(round, photo.get(), many.get(), view, kSampleBilinear, threads),
                      ConversionStatus::kOk);
            EXPECT_TRUE(SamePixels(*one, *many)) << "round, " << threads << " threads";
        }
    }
    Ref<Bitmap24> one = MakeBlank(211, 173);
    PanoramaView view;
    ASSERT_EQ(ConvertFisheyeToPicture(fisheye, photo.get(), one.get(), view, 1), ConversionStatus::kOk);
    for (int threads : {2, 3, 8, 500}) {
        Ref<Bitmap24> many = MakeBlank(211, 173);
        ASSERT_EQ(ConvertFisheyeToPicture(fisheye, photo.get(), many.get(), view, threads), ConversionStatus::kOk);
        EXPECT_TRUE(SamePixels(*one, *many)) << "fisheye, " << threads << " threads";
    }
}

}  // namespace
