// The fast conversion kernels against the plain ones, and strips on threads against one strip.
#include "lens/lens_conversion.h"
#include "lens/lens_conversion_kernels.h"
#include "lens/lens_conversion_test_support.h"
#include "record/panorama_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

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

// A picture whose rows lie inside larger lines: one spare pixel left and right of every row and one
// spare line above the top row (its pointer sits in the row table too), all holding a marker that
// no write may change.
class GuardedPicture {
public:
    static constexpr std::uint8_t kMarker = 0xA5;
    GuardedPicture(int width, int height) : width_(width), height_(height) {
        lines_.assign(static_cast<std::size_t>(height + 1), std::vector<std::uint8_t>((width + 2) * 3, kMarker));
        for (auto& line : lines_) rows_.push_back(line.data() + 3);
        for (int y = 0; y < height; ++y) std::fill(rows_[y], rows_[y] + width * 3, std::uint8_t{1});
    }
    PixelRows Rows() { return {rows_.data(), width_, height_}; }
    // The marker bytes that were changed.
    int TouchedGuards() const {
        int touched = 0;
        for (int y = 0; y <= height_; ++y)
            for (int i = 0; i < (width_ + 2) * 3; ++i) {
                const bool guard = y == height_ || i < 3 || i >= (width_ + 1) * 3;
                if (guard && lines_[y][i] != kMarker) ++touched;
            }
        return touched;
    }
    // Pixels of the picture itself that still hold their first value.
    int Untouched() const {
        int untouched = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) untouched += rows_[y][x * 3] == 1 && rows_[y][x * 3 + 1] == 1;
        return untouched;
    }

private:
    int width_, height_;
    std::vector<std::vector<std::uint8_t>> lines_;
    std::vector<std::uint8_t*> rows_;
};

TEST(LensConversionKernels, FisheyeAxisOnTheTopOrRightEdgeWritesOnlyThePicture) {
    // A small upper limit truncates the axis row to H (the row above the top one); angle limits at
    // the edge of the usable range put the axis column on W. Every mirrored write must stay on the
    // picture, in both kernels, and every pixel of the picture is still written.
    Curve curve;
    Ref<Bitmap24> photo = MakeNoise(200, 200, 21);
    const PixelRows source{photo->GetRows(), 200, 200};
    struct Case {
        const char* name;
        int axisColumn, axisRow;
    };
    const int W = 40, H = 24;
    for (const Case& c : {Case{"top edge", 17, H}, Case{"right edge", W, 9}, Case{"top right corner", W, H},
                          Case{"bottom left corner", 0, 0}}) {
        FisheyeMapping m;
        m.centerX = 100;
        m.centerY = 100;
        m.radius = 90;
        m.rimAngle = kHalfPi;
        m.axisColumn = c.axisColumn;
        m.axisRow = c.axisRow;
        m.azimuthStep = -2.4 / W;
        m.elevationStep = 1.5 / H;
        m.columnCount = std::max(c.axisColumn + 1, W - c.axisColumn);
        m.rowCount = std::max(c.axisRow + 1, H - c.axisRow);
        m.width = W;
        m.height = H;
        std::vector<double> cosTable(m.columnCount), sinTable(m.columnCount);
        for (int k = 0; k < m.columnCount; ++k) {
            cosTable[k] = std::cos(k * m.azimuthStep);
            sinTable[k] = std::sin(k * m.azimuthStep);
        }
        m.cosTable = cosTable.data();
        m.sinTable = sinTable.data();
        GuardedPicture fast(W, H), plain(W, H);
        ConvertFisheyeRows(m, source, fast.Rows(), 0, m.rowCount);
        ConvertFisheyeReference(m, source, plain.Rows());
        EXPECT_EQ(fast.TouchedGuards(), 0) << c.name << ", fast kernel";
        EXPECT_EQ(plain.TouchedGuards(), 0) << c.name << ", plain kernel";
        EXPECT_EQ(fast.Untouched(), 0) << c.name;
        EXPECT_EQ(plain.Untouched(), 0) << c.name;
    }
}

TEST(LensConversionKernels, FisheyeLockWithASmallUpperLimitConvertsInsideThePicture) {
    // A legal lock: the range holds the axis, but H · above / (above − below) is below 1, so the
    // axis row lands on the top edge. Under AddressSanitizer a write past the picture stops here.
    Curve curve;
    Ref<Bitmap24> photo = MakeNoise(200, 200, 22);
    for (ConversionKernel kernel : {ConversionKernel::kFast, ConversionKernel::kReference}) {
        FisheyeLensConversion lens = MakeFisheyeLens(&curve.curve);
        lens.dAngleAbove = 0.01;
        lens.dAngleBelow = -1.5;
        Ref<Bitmap24> picture = MakePicture(48, 32, [](int, int) { return Bgr{1, 1, 1}; });
        PanoramaView view;
        ASSERT_EQ(ConvertFisheyeWithKernel(lens, photo.get(), picture.get(), view, 1, kernel), ConversionStatus::kOk);
        EXPECT_EQ(view.dAngleAbove, 0.01);
        // The top row looks one row step below the axis: written from the photo, not left alone.
        for (int x = 0; x < 48; ++x) EXPECT_FALSE(PixelAt(*picture, x, 31)[0] == 1 && PixelAt(*picture, x, 31)[1] == 1) << x;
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
