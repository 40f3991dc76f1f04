// The lens conversion through its parameter records: sizes, angles, where samples are taken,
// refusals of unusable input.
#include "lens/lens_conversion.h"
#include "lens/lens_conversion_test_support.h"
#include "record/panorama_view.h"
#include "picture/scale_blit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace conversion_test;

namespace {

// Brings an angle into [0, 2π) by removing whole turns with floor. For example, −1 becomes −1 + 2π
// ≈ 5.283, and 1 + 2π becomes 1. The tests use it to compare recorded limits with limits they
// unwrapped themselves.
double Wrap(double a) { return a - std::floor(a / kTwoPi) * kTwoPi; }

// ------------------------------------------------------------------------------------------------
// Sizes

struct RoundSizeCase {
    // Printed with each failing expectation, so a failure names its case.
    const char* name;
    int photoWidth, photoHeight;
    // Copied into profile.dRadiusRatio; in the cases, 1.0 gives a zero-size panorama.
    double ratio;
    // Copied into profile.bDontConvert. The photo's own size then decides the result, shrunk in
    // proportion when a side exceeds 8191.
    bool dontConvert;
    // Zero, negative or larger-than-natural components are ignored per component; only a smaller
    // positive value wins.
    PanoramaSize requested;
    PanoramaSize expected;
};

TEST(LensConversionSize, RoundLens) {
    // 640 × 480: h2 = 240; width = ((trunc(240·2π) = 1507) + 15 & ~15) / 2 = 760;
    // height = (trunc(240·0.7) = 168) + 15 & ~15 = 176.
    const RoundSizeCase cases[] = {
        {"natural", 640, 480, 0.3, false, {}, {760, 176}},
        {"smaller request wins", 640, 480, 0.3, false, {500, 100}, {500, 100}},
        {"larger request ignored", 640, 480, 0.3, false, {8191, 8191}, {760, 176}},
        {"negative request ignored", 640, 480, 0.3, false, {-5, -7}, {760, 176}},
        {"height only", 640, 480, 0.3, false, {0, 40}, {760, 40}},
        // h2 = 20000: π·h2 far beyond the largest side.
        {"capped", 1000, 40000, 0.3, false, {}, {8191, 8191}},
        {"ratio 1 leaves no rows", 640, 480, 1.0, false, {}, {0, 0}},
        {"no conversion keeps the size", 640, 480, 0.3, true, {100, 100}, {640, 480}},
        // 10000 wide: width 8191, height 5000·8191/10000 = 4095.
        {"no conversion, wide", 10000, 5000, 0.3, true, {}, {8191, 4095}},
        // 9000 × 12000: 8191 × 10921, still too high: 8191 rows, 67092481 / 10921 = 6143 columns.
        {"no conversion, wide and tall", 9000, 12000, 0.3, true, {}, {6143, 8191}},
        // Narrow and tall: the same rule for the height alone, 100·8191/20000 = 40.
        {"no conversion, tall", 100, 20000, 0.3, true, {}, {40, 8191}},
        {"empty photo", 0, 0, 0.3, false, {}, {0, 0}},
    };
    // The same straight curve serves every case; each case gets a fresh lens, so no setting leaks
    // into the next one.
    Curve curve;
    for (const RoundSizeCase& c : cases) {
        RoundLensConversion lens = MakeRoundLens(&curve.curve);
        lens.profile.dRadiusRatio = c.ratio;
        lens.profile.bDontConvert = c.dontConvert;
        EXPECT_EQ(GetRoundPanoramaSize(lens, c.photoWidth, c.photoHeight, c.requested), c.expected) << c.name;
    }
    // A lens made without a curve gives the all-zero size, like the empty photo.
    RoundLensConversion noProfile = MakeRoundLens(nullptr);
    EXPECT_EQ(GetRoundPanoramaSize(noProfile, 640, 480, {}), PanoramaSize{});
}

TEST(LensConversionSize, FisheyeLens) {
    Curve curve;
    FisheyeLensConversion lens = MakeFisheyeLens(&curve.curve);
    // A default lens on a 1200 × 900 photo gives 900 × 900.
    EXPECT_EQ(GetFisheyePanoramaSize(lens, 1200, 900, {}), (PanoramaSize{900, 900}));
    // A height-only request shrinks just the height; the width keeps its natural 900.
    EXPECT_EQ(GetFisheyePanoramaSize(lens, 1200, 900, {0, 500}), (PanoramaSize{900, 500}));
    // 1000 is above the natural width of 900, so it is ignored, as in the round lens.
    EXPECT_EQ(GetFisheyePanoramaSize(lens, 1200, 900, {1000, 0}), (PanoramaSize{900, 900}));
    // Both natural sides exceed the cap, so each is clamped to 8191.
    EXPECT_EQ(GetFisheyePanoramaSize(lens, 9000, 10000, {}), (PanoramaSize{8191, 8191}));
    lens.profile.bDontConvert = true;
    // The photo's proportions are kept: 5000 · 8191 / 10000 = 4095.5, truncated to 4095. The 10 ×
    // 10 request plays no part.
    EXPECT_EQ(GetFisheyePanoramaSize(lens, 10000, 5000, {10, 10}), (PanoramaSize{8191, 4095}));
    // Without a curve the size is zero, even with bDontConvert still set.
    lens.profile.curve = nullptr;
    EXPECT_EQ(GetFisheyePanoramaSize(lens, 1200, 900, {}), PanoramaSize{});
}

// The arguments are right, left, above, below; a turn of 2π maps onto 8191 columns and π onto 8191
// rows.
TEST(LensConversionSize, RequestedSize) {
    // A full turn and a half turn are 8191 pixels each, also when right = left = 0.
    EXPECT_EQ(RequestedPanoramaSize(0, 0, kHalfPi, -kHalfPi), (PanoramaSize{8191, 8191}));
    // Equal right and left that are not both zero, with no vertical span, give the all-zero size.
    EXPECT_EQ(RequestedPanoramaSize(1, 1, 0.5, 0.5), PanoramaSize{});
    // Across the 0 line: left − right = −1 + 2π.
    EXPECT_EQ(RequestedPanoramaSize(2, 1, 0.2, -0.2).width, static_cast<int>((kTwoPi - 1) * 8191 / kTwoPi));
    EXPECT_EQ(RequestedPanoramaSize(0, 0, -0.2, 0.2).height, 0);  // upside-down limits ask for nothing
    // A NaN limit gives the all-zero size, not a size computed from a NaN.
    EXPECT_EQ(RequestedPanoramaSize(0, std::nan(""), 1, 0), PanoramaSize{});
}

// ------------------------------------------------------------------------------------------------
// Failures: every refusal leaves the record untouched.

struct RoundFailureCase {
    const char* name;
    // Spoils one field of an otherwise usable lens, so each case tests one refusal.
    void (*spoil)(RoundLensConversion&);
    // The status the conversion must return for that spoiled lens.
    ConversionStatus expected;
};

// Every case starts from a fresh MakeRoundLens, so exactly one fault is present per call.
TEST(LensConversionFailure, RoundLensRefusesUnusableInput) {
    const RoundFailureCase cases[] = {
        {"no profile", [](RoundLensConversion& l) { l.profile.curve = nullptr; }, ConversionStatus::kNoProfile},
        {"profile span 0", [](RoundLensConversion& l) { l.profile.dAngleBelow = l.profile.dAngleAbove; },
         ConversionStatus::kZeroSpan},
        {"horizontal span 0", [](RoundLensConversion& l) { l.dAngleLeft = l.dAngleRight = 1.0; },
         ConversionStatus::kZeroSpan},
        {"NaN north", [](RoundLensConversion& l) { l.dAngleNorthDirection = std::nan(""); },
         ConversionStatus::kBadGeometry},
        {"infinite limit", [](RoundLensConversion& l) { l.dAngleAbove = std::numeric_limits<double>::infinity(); },
         ConversionStatus::kBadGeometry},
        {"outer radius 0", [](RoundLensConversion& l) { l.nRadiusOuter = 0, l.nRadiusInner = 0; },
         ConversionStatus::kBadGeometry},
        {"negative inner radius", [](RoundLensConversion& l) { l.nRadiusInner = -5; }, ConversionStatus::kBadGeometry},
        {"inner not below outer", [](RoundLensConversion& l) { l.nRadiusInner = l.nRadiusOuter; },
         ConversionStatus::kBadGeometry},
        {"ring misses the photo", [](RoundLensConversion& l) { l.ptCenterX = 1000000000; },
         ConversionStatus::kBadGeometry},
        {"centre at the far negative end", [](RoundLensConversion& l) { l.ptCenterY = -2147483647; },
         ConversionStatus::kBadGeometry},
    };
    Curve curve;
    Ref<Bitmap24> photo = MakeNoise(200, 200, 1);
    Ref<Bitmap24> picture = MakeBlank(64, 16);
    for (const RoundFailureCase& c : cases) {
        RoundLensConversion lens = MakeRoundLens(&curve.curve);
        c.spoil(lens);
        PanoramaView view;
        // A marker value: if a refused conversion wrote the view, the check after the call would
        // see it change.
        view.dAngleRight = 123;
        EXPECT_EQ(ConvertRoundToPicture(lens, photo.get(), picture.get(), view, kSampleBilinear), c.expected) << c.name;
        EXPECT_EQ(view.dAngleRight, 123) << c.name;
    }
}

TEST(LensConversionFailure, MissingPicturesAreRefused) {
    Curve curve;
    Ref<Bitmap24> photo = MakeNoise(200, 200, 1);
    Ref<Bitmap24> picture = MakeBlank(64, 16);
    // Adopt takes ownership of a bitmap created with no pixels. It stands in as an empty photo,
    // giving kNoPhoto, and as an empty picture, giving kNoPicture.
    Ref<Bitmap24> empty = Ref<Bitmap24>::Adopt(CreateBitmap24());  // no pixels
    PanoramaView view;
    RoundLensConversion round = MakeRoundLens(&curve.curve);
    // A null photo and a pixel-less photo are refused alike.
    EXPECT_EQ(ConvertRoundToPicture(round, nullptr, picture.get(), view, kSampleBilinear), ConversionStatus::kNoPhoto);
    EXPECT_EQ(ConvertRoundToPicture(round, empty.get(), picture.get(), view, kSampleBilinear),
              ConversionStatus::kNoPhoto);
    EXPECT_EQ(ConvertRoundToPicture(round, photo.get(), nullptr, view, kSampleBilinear), ConversionStatus::kNoPicture);
    EXPECT_EQ(ConvertRoundToPicture(round, photo.get(), empty.get(), view, kSampleBilinear),
              ConversionStatus::kNoPicture);
    // The panorama variants take no view and must refuse a null output too.
    EXPECT_EQ(ConvertRoundToPanorama(round, photo.get(), nullptr, kSampleBilinear), ConversionStatus::kNoPicture);
    FisheyeLensConversion fisheye = MakeFisheyeLens(&curve.curve);
    EXPECT_EQ(ConvertFisheyeToPicture(fisheye, nullptr, picture.get(), view), ConversionStatus::kNoPhoto);
    EXPECT_EQ(ConvertFisheyeToPicture(fisheye, photo.get(), empty.get(), view), ConversionStatus::kNoPicture);
    EXPECT_EQ(ConvertFisheyeToPanorama(fisheye, photo.get(), nullptr), ConversionStatus::kNoPicture);
    // A default-constructed LensCurve that was never built counts as no profile, not as a usable
    // curve.
    LensCurve unbuilt;
    round.profile.curve = &unbuilt;
    EXPECT_EQ(ConvertRoundToPicture(round, photo.get(), picture.get(), view, kSampleBilinear),
              ConversionStatus::kNoProfile);
    // The one view was passed to every refused call; if it still matches a default PanoramaView,
    // none of those calls wrote it.
    EXPECT_EQ(view.dAngleAbove, PanoramaView{}.dAngleAbove);
}

// Same shape as RoundFailureCase, for the fisheye record.
struct FisheyeFailureCase {
    const char* name;
    // Applied to a fresh MakeFisheyeLens before the call.
    void (*spoil)(FisheyeLensConversion&);
    ConversionStatus expected;
};

// Each case gets a fresh lens, so only the one spoiled field can cause the refusal.
TEST(LensConversionFailure, FisheyeRefusesUnusableInput) {
    const FisheyeFailureCase cases[] = {
        {"no profile", [](FisheyeLensConversion& l) { l.profile.curve = nullptr; }, ConversionStatus::kNoProfile},
        {"horizontal span 0", [](FisheyeLensConversion& l) { l.dAngleLeft = l.dAngleRight = 1.0; },
         ConversionStatus::kZeroSpan},
        {"vertical span 0", [](FisheyeLensConversion& l) { l.dAngleBelow = l.dAngleAbove; },
         ConversionStatus::kZeroSpan},
        // A range that does not contain the axis: right of it only, or above or below the horizon.
        {"range beside the axis", [](FisheyeLensConversion& l) { l.dAngleLeft = 3.0, l.dAngleRight = 2.0; },
         ConversionStatus::kAxisOutside},
        {"range above the horizon", [](FisheyeLensConversion& l) { l.dAngleBelow = 0.1; },
         ConversionStatus::kAxisOutside},
        {"range below the horizon", [](FisheyeLensConversion& l) { l.dAngleAbove = -0.1; },
         ConversionStatus::kAxisOutside},
        {"NaN limit", [](FisheyeLensConversion& l) { l.dAngleLeft = std::nan(""); }, ConversionStatus::kBadGeometry},
        {"radius 0", [](FisheyeLensConversion& l) { l.nRadiusOuter = 0; }, ConversionStatus::kBadGeometry},
        {"rim angle 0", [](FisheyeLensConversion& l) { l.profile.dAngleAbove = 0; }, ConversionStatus::kBadGeometry},
        {"circle misses the photo", [](FisheyeLensConversion& l) { l.ptCenterX = -500; },
         ConversionStatus::kBadGeometry},
        // Passes the axis test but puts the axis column far left of the picture.
        {"axis column off the picture", [](FisheyeLensConversion& l) { l.dAngleLeft = -20, l.dAngleRight = 0; },
         ConversionStatus::kBadGeometry},
    };
    Curve curve;
    Ref<Bitmap24> photo = MakeNoise(200, 200, 2);
    Ref<Bitmap24> picture = MakeBlank(48, 48);
    for (const FisheyeFailureCase& c : cases) {
        FisheyeLensConversion lens = MakeFisheyeLens(&curve.curve);
        c.spoil(lens);
        PanoramaView view;
        // A successful fisheye conversion writes dRadiusAngle, as the tests below check, so 55
        // surviving shows the refusal wrote nothing.
        view.dRadiusAngle = 55;
        EXPECT_EQ(ConvertFisheyeToPicture(lens, photo.get(), picture.get(), view), c.expected) << c.name;
        EXPECT_EQ(view.dRadiusAngle, 55) << c.name;
    }
}

// ------------------------------------------------------------------------------------------------
// Round lens: where samples are taken and what the record says.

struct RoundMappingCase {
    const char* name;
    // Azimuth limits; both zero means the full circle.
    double right, left;
    // Copied into profile.bMirror: the ring's radius is then measured from the lower profile
    // limit.
    bool mirror;
    // Copied into bReverseVertical: the picture is stored rotated by 180°.
    bool reverse;
};

// The test recomputes each pixel's photo position in double precision and compares it with the
// gradient colour the conversion copied there.
TEST(RoundConversion, SamplesLieOnTheRingAtTheirAngles) {
    const RoundMappingCase cases[] = {
        {"full circle", 0, 0, false, false},
        {"mirrored", 0, 0, true, false},
        {"turned over", 0, 0, false, true},
        {"part of the circle", 1.0, 2.5, false, false},
        {"across the 0 line", 5.0, 1.0, true, true},
    };
    Curve straight, bulging(2.0);
    const int W = 64, H = 32;
    Ref<Bitmap24> photo = MakeGradient(200, 200);
    for (const RoundMappingCase& c : cases) {
        for (const LensCurve* curve : {&straight.curve, &bulging.curve}) {
            RoundLensConversion lens = MakeRoundLens(curve);
            lens.dAngleRight = c.right;
            lens.dAngleLeft = c.left;
            lens.profile.bMirror = c.mirror;
            lens.bReverseVertical = c.reverse;
            Ref<Bitmap24> picture = MakeBlank(W, H);
            PanoramaView view;
            ASSERT_EQ(ConvertRoundToPicture(lens, photo.get(), picture.get(), view, kSampleBilinear),
                      ConversionStatus::kOk);
            // Unwraps the limits so that left − right is the positive span. The full circle uses
            // left = 2π; across the 0 line, right 5 and left 1 become left 1 + 2π, a span of 2π −
            // 4 ≈ 2.283.
            double left = c.left, right = c.right;
            if (left == 0 && right == 0) left = kTwoPi;
            else if (right > left) left += kTwoPi;
            // The profile's elevation span; t below is the position inside it.
            const double pspan = lens.profile.dAngleAbove - lens.profile.dAngleBelow;
            for (int r = 0; r < H; ++r) {
                // Row r's elevation, rising from dAngleBelow in steps of span / H.
                const double e = lens.dAngleBelow + r * (lens.dAngleAbove - lens.dAngleBelow) / H;
                // Without mirror, t is 0 at the profile's upper limit; with mirror, t is 0 at its
                // lower limit.
                const double t = c.mirror ? (e - lens.profile.dAngleBelow) / pspan : (lens.profile.dAngleAbove - e) / pspan;
                // The curve maps t onto the ring, from the inner to the outer radius.
                const double radius = lens.nRadiusInner + (lens.nRadiusOuter - lens.nRadiusInner) * curve->Evaluate(t);
                for (int col = 0; col < W; ++col) {
                    // Column 0 looks at north − left, and each column turns by span / W.
                    const double phi = lens.dAngleNorthDirection - left + col * (left - right) / W;
                    const double x = lens.ptCenterX + radius * std::cos(phi), y = lens.ptCenterY + radius * std::sin(phi);
                    // Turned over, the logical (col, r) is stored at the opposite column and row.
                    const int memCol = c.reverse ? W - 1 - col : col, memRow = c.reverse ? H - 1 - r : r;
                    const std::uint8_t* p = PixelAt(*picture, memCol, memRow);
                    // The gradient shows the sample's whole pixel; radii are whole pixels.
                    ASSERT_NEAR(p[0], x, 2.0) << c.name << " column " << col << " row " << r;
                    ASSERT_NEAR(p[1], y, 2.0) << c.name << " column " << col << " row " << r;
                }
            }
            // The full circle is recorded as 0 and 0, not as 2π and 0.
            if (c.left == 0 && c.right == 0) {
                EXPECT_EQ(view.dAngleRight, 0);
                EXPECT_EQ(view.dAngleLeft, 0);
            } else {
                // Column 0 shows azimuth left (north − φ(0)); the record says so, north not subtracted.
                EXPECT_DOUBLE_EQ(view.dAngleRight, Wrap(right)) << c.name;
                EXPECT_DOUBLE_EQ(view.dAngleLeft, Wrap(left)) << c.name;
            }
            // Turning over swaps the vertical limits and negates them, so the record describes the
            // stored picture.
            EXPECT_EQ(view.dAngleAbove, c.reverse ? -lens.dAngleBelow : lens.dAngleAbove) << c.name;
            EXPECT_EQ(view.dAngleBelow, c.reverse ? -lens.dAngleAbove : lens.dAngleBelow) << c.name;
        }
    }
}

// For all three modes, pixel (x, y) upright must equal (60 − x, 22 − y) turned over on the 61 × 23
// picture: an exact 180° rotation, byte for byte.
TEST(RoundConversion, TurnedOverIsTheSamePictureRotated) {
    Curve curve;
    Ref<Bitmap24> photo = MakeNoise(200, 200, 3);
    for (SampleMode mode : {kSampleNearest, kSampleBilinear, kSampleVerticalLinear}) {
        RoundLensConversion lens = MakeRoundLens(&curve.curve);
        Ref<Bitmap24> upright = MakeBlank(61, 23), turned = MakeBlank(61, 23);
        PanoramaView a, b;
        ASSERT_EQ(ConvertRoundToPicture(lens, photo.get(), upright.get(), a, mode), ConversionStatus::kOk);
        lens.bReverseVertical = true;
        ASSERT_EQ(ConvertRoundToPicture(lens, photo.get(), turned.get(), b, mode), ConversionStatus::kOk);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 61; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(PixelAt(*upright, x, y)[ch], PixelAt(*turned, 60 - x, 22 - y)[ch]) << mode;
    }
}

TEST(RoundConversion, LastColumnIsBlackExceptForNearest) {
    // North 0 and the full circle: column 0 looks along +x, at exactly 20 pixels (the ring from 20
    // to 21 truncates to 20 on every row), so it samples the photo's last column, 49.
    Curve curve;
    // One colour everywhere, so only black versus photo colour matters.
    Ref<Bitmap24> photo = MakePicture(50, 50, [](int, int) { return Bgr{200, 150, 100}; });
    RoundLensConversion lens = MakeRoundLens(&curve.curve);
    // Centre 29 plus radius 20 lands on x = 49, the last of the 50 columns.
    lens.ptCenterX = 29;
    lens.ptCenterY = 25;
    lens.nRadiusInner = 20;
    lens.nRadiusOuter = 21;
    lens.dAngleNorthDirection = 0;
    lens.dAngleBelow = -0.9;  // keeps every row's curve position below 1
    const struct {
        SampleMode mode;
        std::uint8_t blue;
    } cases[] = {{kSampleNearest, 200}, {kSampleBilinear, 0}, {kSampleVerticalLinear, 0}};
    for (const auto& c : cases) {
        Ref<Bitmap24> picture = MakeBlank(4, 4);
        PanoramaView view;
        ASSERT_EQ(ConvertRoundToPicture(lens, photo.get(), picture.get(), view, c.mode), ConversionStatus::kOk);
        for (int r = 0; r < 4; ++r) EXPECT_EQ(PixelAt(*picture, 0, r)[0], c.blue) << c.mode << " row " << r;
        // Column 2 of 4 looks at φ = −π, so x = 29 − 20 = 9 and y = 25, well away from any edge.
        EXPECT_EQ(PixelAt(*picture, 2, 0)[0], 200) << c.mode;  // the opposite side is well inside
    }
}

// The test treats sample mode 2 as unknown: pixels stay as they were, the status is kOk and the
// record is still filled in.
TEST(RoundConversion, UnknownModeLeavesPixelsButSetsAngles) {
    Curve curve;
    Ref<Bitmap24> photo = MakeNoise(200, 200, 4);
    Ref<Bitmap24> picture = MakePicture(16, 8, [](int x, int y) { return Bgr{std::uint8_t(x), std::uint8_t(y), 9}; });
    // A second picture built the same way, to compare against after the call.
    Ref<Bitmap24> before = MakePicture(16, 8, [](int x, int y) { return Bgr{std::uint8_t(x), std::uint8_t(y), 9}; });
    RoundLensConversion lens = MakeRoundLens(&curve.curve);
    lens.bReverseVertical = true;
    PanoramaView view;
    EXPECT_EQ(ConvertRoundToPicture(lens, photo.get(), picture.get(), view, static_cast<SampleMode>(2)),
              ConversionStatus::kOk);
    EXPECT_TRUE(SamePixels(*picture, *before));
    // The turned-over record's upper limit is written even though no pixel was.
    EXPECT_EQ(view.dAngleAbove, 1.0);
}

// With bDontConvert, the picture is the photo scaled by ScaleBlit24; the lens's four limits are
// overwritten from the profile and copied into the view. The geometry is not checked.
TEST(RoundConversion, PhotographTakenOverAsItIs) {
    Curve curve;
    Ref<Bitmap24> photo = MakeNoise(120, 60, 5);
    RoundLensConversion lens = MakeRoundLens(&curve.curve);
    lens.profile.bDontConvert = true;
    lens.profile.dAngleLeft = 2.0;
    lens.profile.dAngleRight = 1.0;
    lens.nRadiusOuter = 0;  // geometry plays no part here
    Ref<Bitmap24> picture = MakeBlank(120, 60), expected = MakeBlank(120, 60);
    // ScaleBlit24 returns 1 on success; here it fills the reference picture from the whole photo.
    ASSERT_EQ(ScaleBlit24(expected.get(), photo.get(), 0, 0, 120, 60), 1);
    PanoramaView view;
    ASSERT_EQ(ConvertRoundToPicture(lens, photo.get(), picture.get(), view, kSampleNearest), ConversionStatus::kOk);
    EXPECT_TRUE(SamePixels(*picture, *expected));
    EXPECT_EQ(lens.dAngleLeft, 2.0);
    EXPECT_EQ(lens.dAngleRight, 1.0);
    // The lens record itself is changed, not only the view.
    EXPECT_EQ(lens.dAngleAbove, 0.5);
    EXPECT_EQ(lens.dAngleBelow, -1.0);
    EXPECT_EQ(view.dAngleLeft, 2.0);
    EXPECT_EQ(view.dAngleRight, 1.0);
    EXPECT_EQ(view.dAngleAbove, 0.5);
    EXPECT_EQ(view.dAngleBelow, -1.0);
}

// ------------------------------------------------------------------------------------------------
// Fisheye

TEST(FisheyeConversion, SamplesFollowTheLensInEveryQuadrant) {
    Curve straight, bulging(2.0);
    Ref<Bitmap24> photo = MakeGradient(200, 200);
    const int W = 48, H = 40;
    for (const LensCurve* curve : {&straight.curve, &bulging.curve}) {
        FisheyeLensConversion lens = MakeFisheyeLens(curve);
        // Only the bulging case turns the curve on; otherwise the radius grows linearly with the
        // angle from the axis.
        lens.profile.curveInUse = curve == &bulging.curve;
        lens.dAngleAbove = 1.2;  // an off-centre axis row
        lens.dAngleBelow = -0.7;
        Ref<Bitmap24> picture = MakeBlank(W, H);
        PanoramaView view;
        ASSERT_EQ(ConvertFisheyeToPicture(lens, photo.get(), picture.get(), view), ConversionStatus::kOk);
        // hs is negative, so columns turn the opposite way to the limits. For example, left π/2
        // and right 3π/2 give hs = −π and C = 24 on 48 columns. With vs = 1.9, A = 40 − trunc(40 ·
        // 1.2 / 1.9 = 25.26) = 15 is the axis row.
        const double hs = lens.dAngleRight - lens.dAngleLeft - kTwoPi, vs = lens.dAngleAbove - lens.dAngleBelow;
        const int C = static_cast<int>(lens.dAngleLeft * W / -hs), A = H - static_cast<int>(H * lens.dAngleAbove / vs);
        for (int row = 0; row < H; ++row) {
            for (int col = 0; col < W; ++col) {
                // a is the column's azimuth and e the row's elevation, both measured from the axis
                // pixel (C, A).
                const double a = (col - C) * hs / W, e = (row - A) * vs / H;
                const double vx = std::cos(e) * std::sin(a), vy = std::sin(e);
                // theta is the angle from the lens axis; rho is the length of the direction's
                // projection onto the photo plane, zero on the axis.
                const double theta = std::acos(std::cos(e) * std::cos(a)), rho = std::hypot(vx, vy);
                const double f = lens.profile.curveInUse ? curve->Evaluate(theta / kHalfPi) : theta / kHalfPi;
                // The centre (100, 100) and radius 90 are constants here, so the check holds only
                // for the lens MakeFisheyeLens gives. x is mirrored; on the axis the sample is the
                // centre itself.
                const double x = 100 - (rho > 0 ? 90 * f * vx / rho : 0), y = 100 + (rho > 0 ? 90 * f * vy / rho : 0);
                const std::uint8_t* p = PixelAt(*picture, col, row);
                ASSERT_NEAR(p[0], x, 1.0) << "column " << col << " row " << row;
                ASSERT_NEAR(p[1], y, 1.0) << "column " << col << " row " << row;
            }
        }
        EXPECT_DOUBLE_EQ(view.dAngleLeft, kHalfPi);
        EXPECT_DOUBLE_EQ(view.dAngleRight, kTwoPi - kHalfPi);
        EXPECT_EQ(view.dAngleAbove, 1.2);
        EXPECT_EQ(view.dAngleBelow, -0.7);
        // The rim angle of the lens used here is π/2.
        EXPECT_EQ(view.dRadiusAngle, kHalfPi);
    }
}

// The view's limits are the lens limits minus north, wrapped into [0, 2π). The profile's
// dAngleAbove becomes dRadiusAngle, and the curve points are copied as they are.
TEST(FisheyeConversion, RecordTakesNorthAndTheCurve) {
    Curve curve;
    FisheyeLensConversion lens = MakeFisheyeLens(&curve.curve);
    lens.dAngleNorthDirection = 2.0;
    lens.profile.dAngleAbove = 1.8;
    // Distinct values 0, 0.11, 0.22 and so on, so a misplaced or missing point shows up.
    for (int i = 0; i < kCurvePoints; ++i) lens.profile.dCurveArray[i] = i * 0.11;
    Ref<Bitmap24> photo = MakeNoise(200, 200, 6), picture = MakeBlank(32, 32);
    PanoramaView view;
    ASSERT_EQ(ConvertFisheyeToPicture(lens, photo.get(), picture.get(), view), ConversionStatus::kOk);
    EXPECT_DOUBLE_EQ(view.dAngleRight, Wrap(lens.dAngleRight - 2.0));
    EXPECT_DOUBLE_EQ(view.dAngleLeft, Wrap(lens.dAngleLeft - 2.0));
    EXPECT_EQ(view.dRadiusAngle, 1.8);
    for (int i = 0; i < kCurvePoints; ++i) EXPECT_EQ(view.dCurveArray[i], i * 0.11);
}

TEST(FisheyeConversion, FirstColumnAndBottomRowAreWritten) {
    // With the axis in the middle, the offsets that reach the picture's first column and bottom
    // row are the largest ones; a stale picture must not show through there.
    Curve curve;
    Ref<Bitmap24> photo = MakePicture(200, 200, [](int, int) { return Bgr{90, 90, 90}; });
    // An even and an odd size, since the axis row and column split them differently.
    for (int size : {32, 33}) {
        // Blue 1 marks stale pixels. The photo's blue is 90 and black would be 0, so any remaining
        // 1 means the pixel was never written.
        Ref<Bitmap24> picture = MakePicture(size, size, [](int, int) { return Bgr{1, 2, 3}; });
        FisheyeLensConversion lens = MakeFisheyeLens(&curve.curve);
        PanoramaView view;
        ASSERT_EQ(ConvertFisheyeToPicture(lens, photo.get(), picture.get(), view), ConversionStatus::kOk);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) ASSERT_NE(PixelAt(*picture, x, y)[0], 1) << size << ": " << x << "," << y;
    }
}

TEST(FisheyeConversion, PointsLeftOfThePhotoAreBlack) {
    // The image circle pokes out of the photo on the left: samples at x in (−1, 0) must not be
    // taken with negative weights.
    Curve curve;
    // Column 0 darker than the rest: any honest interpolation gives at least 128, a negative weight
    // on column 1 gives less.
    Ref<Bitmap24> photo = MakePicture(200, 200, [](int x, int) { return Bgr{std::uint8_t(x == 0 ? 128 : 255), 0, 0}; });
    FisheyeLensConversion lens = MakeFisheyeLens(&curve.curve);
    lens.ptCenterX = 89;  // radius 90: the rim reaches x = −1
    // Wider than the photo, so the conversion must also sample positions left of column 0.
    Ref<Bitmap24> picture = MakeBlank(400, 200);
    PanoramaView view;
    ASSERT_EQ(ConvertFisheyeToPicture(lens, photo.get(), picture.get(), view), ConversionStatus::kOk);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            const std::uint8_t b = PixelAt(*picture, x, y)[0];
            // 0 is black for samples off the photo; anything between 1 and 127 could only come
            // from a negative weight.
            ASSERT_TRUE(b == 0 || b >= 128) << x << "," << y;
        }
}

TEST(FisheyeConversion, PhotographTakenOverAsItIs) {
    Curve curve;
    FisheyeLensConversion lens = MakeFisheyeLens(&curve.curve);
    lens.profile.bDontConvert = true;
    lens.profile.dAngleAbove = 1.2;
    lens.profile.dAngleLeft = 0.5;
    lens.profile.dAngleRight = 5.5;
    // The 90 × 70 photo is scaled to the 45 × 35 picture by ScaleBlit24, which gives the expected
    // pixels.
    Ref<Bitmap24> photo = MakeNoise(90, 70, 7), picture = MakeBlank(45, 35), expected = MakeBlank(45, 35);
    ASSERT_EQ(ScaleBlit24(expected.get(), photo.get(), 0, 0, 45, 35), 1);
    PanoramaView view;
    ASSERT_EQ(ConvertFisheyeToPicture(lens, photo.get(), picture.get(), view), ConversionStatus::kOk);
    EXPECT_TRUE(SamePixels(*picture, *expected));
    EXPECT_EQ(lens.dAngleAbove, 1.2);
    // The lower limit becomes the negated upper one, −1.2; left and right are taken from the
    // profile.
    EXPECT_EQ(lens.dAngleBelow, -1.2);
    EXPECT_EQ(lens.dAngleLeft, 0.5);
    EXPECT_EQ(lens.dAngleRight, 5.5);
    EXPECT_EQ(view.dAngleBelow, -1.2);
    EXPECT_EQ(view.dAngleRight, 5.5);
    EXPECT_EQ(view.dRadiusAngle, 0);  // only the four angles are set here
}

}  // namespace
