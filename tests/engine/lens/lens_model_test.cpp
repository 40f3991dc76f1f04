/*
 * Checks the geometry a round or fisheye lens derives from its profile and photograph. This covers
 * the fields the factories set, the centre and radii SetImage chooses or rescales, and the
 * panorama size requested from the angle limits. It also covers the ranges Normalize enforces and
 * the fisheye limits UpdateAngles derives from where the photo cuts the image circle. Each test
 * makes a lens through a helper that sets one profile value, calls one method and compares fields,
 * mostly over tables of cases. Reference counts show which objects hold the profile and the
 * photograph.
 */
#include "picture/bitmap.h"
#include "lens/fisheye_lens.h"
#include "lens/round_lens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
// Rescale holds an out-of-range centre at the 32-bit limits, as the last RescaleArithmetic row
// expects.
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Gives a w × h 24-bit bitmap, or the empty reference when creation fails. It uses EXPECT because
// ASSERT macros work only in functions returning void.
Ref<Bitmap24> Photo(int w, int h) {
    Ref<Bitmap24> photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_TRUE(photo);
    if (photo) {
        EXPECT_EQ(photo->Create(w, h), 1);
    }
    return photo;
}

// The lens takes its inner radius from dRadiusRatio: with 0.3 and an outer radius of 240, the
// inner radius is 72.
Ref<RoundLens> NewRoundLens(double radiusRatio = 0.3) {
    Ref<RoundLensProfile> profile = Ref<RoundLensProfile>::Adopt(CreateRoundLensProfile());
    EXPECT_TRUE(profile);
    profile->dRadiusRatio = radiusRatio;
    return Ref<RoundLens>::Adopt(CreateRoundLens(profile.get()));
}

// A fisheye lens derives its four angle limits from the profile's dAngleAbove, which serves as the
// rim angle.
Ref<FisheyeLens> NewFisheyeLens(double rimAngle = kHalfPi) {
    Ref<FisheyeLensProfile> profile = Ref<FisheyeLensProfile>::Adopt(CreateFisheyeLensProfile());
    EXPECT_TRUE(profile);
    profile->dAngleAbove = rimAngle;
    return Ref<FisheyeLens>::Adopt(CreateFisheyeLens(profile.get()));
}

TEST(LensModel, FactoriesAnswerTheirTypeAndHoldTheProfile) {
    Ref<RoundLensProfile> profile = Ref<RoundLensProfile>::Adopt(CreateRoundLensProfile());
    ASSERT_TRUE(profile);
    profile->dAngleAbove = 1.2;
    profile->dAngleBelow = -0.7;
    Ref<RoundLens> round = Ref<RoundLens>::Adopt(CreateRoundLens(profile.get()));
    ASSERT_TRUE(round);
    // Two references: the test's and the one the lens keeps.
    EXPECT_EQ(profile->RefCount(), 2);
    EXPECT_EQ(round->dAngleAbove, 1.2);
    EXPECT_EQ(round->dAngleBelow, -0.7);
    // A round lens starts with north at π/2 and a fisheye lens at 0. The other checked geometry
    // fields start at 0.
    EXPECT_EQ(round->dAngleNorthDirection, kHalfPi);
    EXPECT_EQ(round->dAngleRight, 0);
    EXPECT_EQ(round->dAngleLeft, 0);
    EXPECT_EQ(round->nRadiusInner, 0);
    EXPECT_EQ(round->nRadiusOuter, 0);
    EXPECT_EQ(round->bReverseVertical, 0);
    EXPECT_EQ(round->Photo(), nullptr);

    Ref<FisheyeLens> fisheye = NewFisheyeLens();
    ASSERT_TRUE(fisheye);
    EXPECT_EQ(fisheye->dAngleNorthDirection, 0);
    // Type ids 0 to 20 are probed: a round lens answers only to 3 and a fisheye lens only to 4.
    for (int id = 0; id < 21; ++id) {
        EXPECT_EQ(round->IsKindOf(id), id == 3) << id;
        EXPECT_EQ(fisheye->IsKindOf(id), id == 4) << id;
    }
    // Both factories refuse a null profile.
    EXPECT_EQ(CreateRoundLens(nullptr), nullptr);
    EXPECT_EQ(CreateFisheyeLens(nullptr), nullptr);

    Ref<RoundLensProfile> got = Ref<RoundLensProfile>::Adopt(round->GetProfile());
    EXPECT_EQ(got.get(), profile.get());
    EXPECT_EQ(profile->RefCount(), 3);  // GetProfile hands out a reference of its own
}

TEST(LensModel, FisheyeAngleLimitsFollowTheRimAngle) {
    // The left limit is the rim angle θ and the right limit is 2π − θ. Above and below are ±θ,
    // capped at π/2: θ = 1.8 gives ±π/2, while θ just under π/2 is kept.
    const struct { double theta, upper; } cases[] = {
        {1.0, 1.0}, {kHalfPi - 1e-9, kHalfPi - 1e-9}, {kHalfPi, kHalfPi}, {1.8, kHalfPi}, {3.0, kHalfPi},
    };
    for (const auto& c : cases) {
        Ref<FisheyeLens> lens = NewFisheyeLens(c.theta);
        ASSERT_TRUE(lens);
        EXPECT_DOUBLE_EQ(lens->dAngleRight, kTwoPi - c.theta) << c.theta;
        EXPECT_DOUBLE_EQ(lens->dAngleLeft, c.theta) << c.theta;
        EXPECT_DOUBLE_EQ(lens->dAngleAbove, c.upper) << c.theta;
        EXPECT_DOUBLE_EQ(lens->dAngleBelow, -c.upper) << c.theta;
    }
}

TEST(LensModel, SetImageInitialisesAnUnknownGeometry) {
    // Without a known geometry, SetImage centres on the photo using integer halves. It sets the
    // outer radius to half the smaller side and the inner radius to outer × ratio, rounded down.
    // For 1001 × 777 and 0.45: the centre is (500, 388), the outer radius is 777/2 = 388, and 388
    // × 0.45 = 174.6 gives an inner radius of 174.
    const struct { int w, h; double ratio; int cx, cy, outer, inner; } cases[] = {
        {640, 480, 0.3, 320, 240, 240, 72},
        {641, 481, 0.3, 320, 240, 240, 72},
        {1001, 777, 0.45, 500, 388, 388, 174},
        {3, 1, 0.3, 1, 0, 0, 0},
    };
    // The 3 × 1 row gives centre (1, 0) and both radii 0, since half the smaller side is 0.
    for (const auto& c : cases) {
        Ref<RoundLens> lens = NewRoundLens(c.ratio);
        ASSERT_TRUE(lens);
        Ref<Bitmap24> photo = Photo(c.w, c.h);
        lens->SetImage(photo.get());
        EXPECT_EQ(lens->Photo(), photo.get());
        EXPECT_EQ(lens->ptCenter.x, c.cx) << c.w << "x" << c.h;
        EXPECT_EQ(lens->ptCenter.y, c.cy) << c.w << "x" << c.h;
        EXPECT_EQ(lens->nRadiusOuter, c.outer) << c.w << "x" << c.h;
        EXPECT_EQ(lens->nRadiusInner, c.inner) << c.w << "x" << c.h;
        EXPECT_EQ(lens->sizeImage.cx, c.w);
        EXPECT_EQ(lens->sizeImage.cy, c.h);

        // A fisheye lens gets the same centre and outer radius from the same photo.
        Ref<FisheyeLens> fisheye = NewFisheyeLens();
        ASSERT_TRUE(fisheye);
        fisheye->SetImage(photo.get());
        EXPECT_EQ(fisheye->ptCenter.x, c.cx);
        EXPECT_EQ(fisheye->ptCenter.y, c.cy);
        EXPECT_EQ(fisheye->nRadiusOuter, c.outer);
        EXPECT_EQ(fisheye->sizeImage.cx, c.w);
        EXPECT_EQ(fisheye->sizeImage.cy, c.h);
    }
}

TEST(LensModel, RoundLensWithoutProfileUsesTheDefaultRatio) {
    Ref<RoundLens> lens = NewRoundLens(0.5);
    ASSERT_TRUE(lens);
    // With the profile removed, the ratio falls back to a default that gives 72 from an outer
    // radius of 240. The removed profile's 0.5 would have given 120.
    lens->SetProfile(nullptr);
    EXPECT_EQ(lens->GetProfile(), nullptr);
    Ref<Bitmap24> photo = Photo(640, 480);
    lens->SetImage(photo.get());
    EXPECT_EQ(lens->nRadiusInner, 72);
}

// Once sizeImage is known, a second SetImage rescales the geometry: going from 640 × 480 to 1280 ×
// 960 doubles the centre and both radii.
TEST(LensModel, SetImageMovesAKnownGeometryToTheNewSize) {
    Ref<RoundLens> lens = NewRoundLens();
    ASSERT_TRUE(lens);
    Ref<Bitmap24> small = Photo(640, 480), large = Photo(1280, 960);
    lens->SetImage(small.get());
    lens->SetImage(large.get());
    EXPECT_EQ(small->RefCount(), 1);  // the old photograph was let go
    EXPECT_EQ(lens->ptCenter.x, 640);
    EXPECT_EQ(lens->ptCenter.y, 480);
    EXPECT_EQ(lens->nRadiusInner, 144);
    EXPECT_EQ(lens->nRadiusOuter, 480);
    EXPECT_EQ(lens->sizeImage.cx, 1280);

    Ref<FisheyeLens> fisheye = NewFisheyeLens();
    ASSERT_TRUE(fisheye);
    fisheye->SetImage(small.get());
    // A centre moved by hand is rescaled too: (300, 200) becomes (600, 400).
    fisheye->ptCenter = {300, 200};
    fisheye->SetImage(large.get());
    EXPECT_EQ(fisheye->ptCenter.x, 600);
    EXPECT_EQ(fisheye->ptCenter.y, 400);
    EXPECT_EQ(fisheye->nRadiusOuter, 480);

    // Geometry without a recorded size (as a lock may give it) is used unchanged.
    lens->sizeImage = {0, 0};
    // With sizeImage zero Rescale is refused, so the geometry chosen for the larger photo stays
    // with the smaller one.
    lens->SetImage(small.get());
    EXPECT_EQ(lens->ptCenter.x, 640);
    EXPECT_EQ(lens->nRadiusOuter, 480);
}

// A bitmap without pixels is held as the photograph but gives no size, so the centre and sizeImage
// keep their 640 × 480 values. Null releases the held photograph, which leaves only the test's
// reference.
TEST(LensModel, SetImageWithoutPixelsOrWithNullKeepsTheGeometry) {
    Ref<RoundLens> lens = NewRoundLens();
    ASSERT_TRUE(lens);
    Ref<Bitmap24> photo = Photo(640, 480);
    lens->SetImage(photo.get());
    Ref<Bitmap24> empty = Ref<Bitmap24>::Adopt(CreateBitmap24());
    lens->SetImage(empty.get());
    EXPECT_EQ(lens->Photo(), empty.get());
    EXPECT_EQ(lens->ptCenter.x, 320);
    EXPECT_EQ(lens->sizeImage.cx, 640);
    lens->SetImage(nullptr);
    EXPECT_EQ(lens->Photo(), nullptr);
    EXPECT_EQ(empty->RefCount(), 1);
    EXPECT_EQ(lens->nRadiusOuter, 240);
}

// One RescaleArithmetic row: the geometry recorded for w0 × h0 and what Rescale should turn it
// into for w × h.
struct RescaleCase {
    int w0, h0, cx, cy, inner, outer;  // recorded geometry
    int w, h;                          // new size
    int ecx, ecy, einner, eouter;      // expected
};

// Each centre coordinate scales by its own side and the radii scale by the smaller side's ratio,
// multiplying before dividing. In row three, x = 333 × 321 / 640 = 167 and y = 111 × 241 / 480 =
// 55, and 241/480 takes the radii to 35 and 100. The outer radius is then capped at half the new
// diagonal. An inner radius not below the capped outer becomes 0.3 × outer: in row five, 200 is
// capped to 70, and since 90 ≥ 70 the inner radius becomes 21.
TEST(LensModel, RescaleArithmetic) {
    const RescaleCase cases[] = {
        {640, 480, 320, 240, 72, 240, 1280, 960, 640, 480, 144, 480},
        {640, 480, 320, 240, 72, 240, 800, 480, 400, 240, 72, 240},     // radii follow the smaller side
        {640, 480, 333, 111, 70, 200, 321, 241, 167, 55, 35, 100},      // integer arithmetic, product first
        {100, 100, 50, 50, 40, 500, 60, 80, 30, 40, 24, 50},            // outer limited to half the diagonal
        {100, 100, 50, 50, 90, 200, 100, 100, 50, 50, 21, 70},          // inner ≥ outer: from the ratio
        {70000, 70000, 60000, 60000, 10, 60000, 65000, 65000, 55714, 55714, 9, 45961},  // 32 bits overflow
        {1, 1, 2000000000, -2000000000, 5, 5, 4, 4, kIntMax, std::numeric_limits<std::int32_t>::min(), 0, 2},
    };
    // Row six needs a product wider than 32 bits: 60000 × 65000 / 70000 = 55714, and the outer
    // radius is capped at 45961, half the diagonal of the 65000 square. In row seven the scaled
    // centre is held at the int limits, and the inner radius of 20 exceeds the capped outer of 2,
    // so it becomes 0.3 × 2, rounded down to 0.
    for (const auto& c : cases) {
        Ref<RoundLens> lens = NewRoundLens();
        ASSERT_TRUE(lens);
        lens->sizeImage = {c.w0, c.h0};
        lens->ptCenter = {c.cx, c.cy};
        lens->nRadiusInner = c.inner;
        lens->nRadiusOuter = c.outer;
        EXPECT_EQ(lens->Rescale(c.w, c.h), 1);
        EXPECT_EQ(lens->ptCenter.x, c.ecx) << c.w0 << " → " << c.w;
        EXPECT_EQ(lens->ptCenter.y, c.ecy) << c.w0 << " → " << c.w;
        EXPECT_EQ(lens->nRadiusInner, c.einner) << c.w0 << " → " << c.w;
        EXPECT_EQ(lens->nRadiusOuter, c.eouter) << c.w0 << " → " << c.w;
        EXPECT_EQ(lens->sizeImage.cx, c.w);
        EXPECT_EQ(lens->sizeImage.cy, c.h);
    }
}

TEST(LensModel, RescaleRefusesUnknownOrImpossibleSizes) {
    // Any recorded or new side that is zero or negative makes Rescale return 0 and leaves the
    // centre, radius and recorded size unchanged.
    const struct { int w0, h0, w, h; } cases[] = {
        {0, 480, 100, 100}, {640, 0, 100, 100}, {-640, 480, 100, 100}, {640, -1, 100, 100},
        {640, 480, 0, 100}, {640, 480, 100, -5},
    };
    for (const auto& c : cases) {
        Ref<FisheyeLens> lens = NewFisheyeLens();
        ASSERT_TRUE(lens);
        lens->sizeImage = {c.w0, c.h0};
        lens->ptCenter = {10, 20};
        lens->nRadiusOuter = 30;
        EXPECT_EQ(lens->Rescale(c.w, c.h), 0);
        EXPECT_EQ(lens->ptCenter.x, 10);
        EXPECT_EQ(lens->ptCenter.y, 20);
        EXPECT_EQ(lens->nRadiusOuter, 30);
        EXPECT_EQ(lens->sizeImage.cx, c.w0);
    }
}

TEST(LensModel, RequestedSizeFromTheAngleLimits) {
    // The width spans left minus right, and a span of 0 or less gains a full turn. The height
    // spans above minus below. A full turn gives 8191 columns and π gives 8191 rows. In row two,
    // one radian gives 8191/(2π) ≈ 1303.6, so 1303, and 8191/π ≈ 2607.3, so 2607. Row three wraps:
    // 1 − 2 + 2π ≈ 5.28 radians gives 6887. Equal vertical limits, NaN or infinity give 0 × 0,
    // while upside-down limits keep the width and give height 0.
    const struct { double right, left, above, below; int w, h; } cases[] = {
        {0, 0, kHalfPi, -kHalfPi, 8191, 8191},   // 0 − 0 is raised to a full turn
        {1, 2, 0.5, -0.5, 1303, 2607},
        {2, 1, 0.5, -0.5, 6887, 2607},           // across the 0 direction
        {1, 1, kHalfPi, 0, 8191, 4095},
        {0, 0, 0.3, 0.3, 0, 0},                  // no vertical span: no request
        {0, 0, -0.5, 0.5, 8191, 0},              // upside-down limits ask for nothing
        {std::nan(""), 0, 0.5, -0.5, 0, 0},
        {0, 0, std::numeric_limits<double>::infinity(), 0, 0, 0},
    };
    for (const auto& c : cases) {
        Ref<RoundLens> lens = NewRoundLens();
        ASSERT_TRUE(lens);
        lens->dAngleRight = c.right;
        lens->dAngleLeft = c.left;
        lens->dAngleAbove = c.above;
        lens->dAngleBelow = c.below;
        const PanoramaSize size = lens->GetRequestedSize();
        EXPECT_EQ(size.width, c.w) << c.right << " " << c.left << " " << c.above << " " << c.below;
        EXPECT_EQ(size.height, c.h) << c.right << " " << c.left << " " << c.above << " " << c.below;
    }
}

// The input geometry and expected output of one Normalize call on a lens holding a 640 × 480
// photo. The what field names the row in failure messages.
struct NormalizeCase {
    const char* what;
    int cx, cy, inner, outer;
    double north, right, left, above, below;
    int ecx, ecy, einner, eouter;
    double enorth, eright, eleft, eabove, ebelow;
};

TEST(LensModel, NormalizeBringsTheRoundGeometryIntoRange) {
    const double nan = std::nan("");
    // Normalize clamps the centre into the photo, so −5 becomes 0 and 1000 becomes 479. It makes a
    // negative inner radius positive and raises an outer radius not above the inner one to inner +
    // 1. It wraps north, right and left into [0, 2π), clamps above and below to ±π/2, and swaps
    // them when the upper limit ends under the lower one. Row two therefore clamps −2 and 3 first,
    // then swaps them. NaN angles become 0.
    const NormalizeCase cases[] = {
        {"in range", 10, 20, 30, 40, 1, 2, 3, 0.5, -0.5, 10, 20, 30, 40, 1, 2, 3, 0.5, -0.5},
        {"limits swapped after clamping", 10, 20, 30, 40, 1, 2, 3, -2, 3, 10, 20, 30, 40, 1, 2, 3, kHalfPi, -kHalfPi},
        {"limits swapped", 10, 20, 30, 40, 1, 2, 3, -0.25, 0.5, 10, 20, 30, 40, 1, 2, 3, 0.5, -0.25},
        {"centre outside", -5, 1000, 30, 40, 1, 2, 3, 0.5, -0.5, 0, 479, 30, 40, 1, 2, 3, 0.5, -0.5},
        {"negative inner", 10, 20, -50, 100, 1, 2, 3, 0.5, -0.5, 10, 20, 50, 100, 1, 2, 3, 0.5, -0.5},
        {"inner beyond outer", 10, 20, 300, 100, 1, 2, 3, 0.5, -0.5, 10, 20, 300, 301, 1, 2, 3, 0.5, -0.5},
        {"smallest inner", 10, 20, std::numeric_limits<std::int32_t>::min(), 5, 1, 2, 3, 0.5, -0.5, 10, 20,
         kIntMax - 1, kIntMax, 1, 2, 3, 0.5, -0.5},
        {"angles wrapped", 10, 20, 30, 40, -kHalfPi, 7, kTwoPi, 0.5, -0.5, 10, 20, 30, 40, 3 * kHalfPi, 7 - kTwoPi,
         0, 0.5, -0.5},
        // v − floor(v/2π)·2π is 2π itself for a tiny negative v; it must still land in [0, 2π).
        {"tiny negative angle", 10, 20, 30, 40, -1e-18, -1e-300, 1, 0.5, -0.5, 10, 20, 30, 40, 0, 0, 1, 0.5, -0.5},
        {"not a number", 10, 20, 30, 40, nan, 2, nan, nan, -0.5, 10, 20, 30, 40, 0, 2, 0, 0, -0.5},
    };
    // INT_MIN has no positive counterpart, so the test expects the inner radius kIntMax − 1 with
    // the outer radius kIntMax, one above it.
    Ref<Bitmap24> photo = Photo(640, 480);
    for (const auto& c : cases) {
        Ref<RoundLens> lens = NewRoundLens();
        ASSERT_TRUE(lens);
        // SetImage comes first so Normalize has a photo size; the fields set next overwrite what
        // it chose.
        lens->SetImage(photo.get());
        lens->ptCenter = {c.cx, c.cy};
        lens->nRadiusInner = c.inner;
        lens->nRadiusOuter = c.outer;
        lens->dAngleNorthDirection = c.north;
        lens->dAngleRight = c.right;
        lens->dAngleLeft = c.left;
        lens->dAngleAbove = c.above;
        lens->dAngleBelow = c.below;
        lens->Normalize();
        EXPECT_EQ(lens->ptCenter.x, c.ecx) << c.what;
        EXPECT_EQ(lens->ptCenter.y, c.ecy) << c.what;
        EXPECT_EQ(lens->nRadiusInner, c.einner) << c.what;
        EXPECT_EQ(lens->nRadiusOuter, c.eouter) << c.what;
        EXPECT_DOUBLE_EQ(lens->dAngleNorthDirection, c.enorth) << c.what;
        EXPECT_DOUBLE_EQ(lens->dAngleRight, c.eright) << c.what;
        EXPECT_DOUBLE_EQ(lens->dAngleLeft, c.eleft) << c.what;
        EXPECT_DOUBLE_EQ(lens->dAngleAbove, c.eabove) << c.what;
        EXPECT_DOUBLE_EQ(lens->dAngleBelow, c.ebelow) << c.what;
    }
}

// Without a photograph Normalize has no bounds and leaves even invalid values as they are.
TEST(LensModel, NormalizeWithoutPhotographChangesNothing) {
    Ref<RoundLens> lens = NewRoundLens();
    ASSERT_TRUE(lens);
    lens->ptCenter = {-5, -5};
    lens->nRadiusInner = -3;
    lens->dAngleAbove = -2;
    lens->dAngleBelow = 3;
    lens->Normalize();
    EXPECT_EQ(lens->ptCenter.x, -5);
    EXPECT_EQ(lens->nRadiusInner, -3);
    EXPECT_EQ(lens->dAngleAbove, -2);
    EXPECT_EQ(lens->dAngleBelow, 3);
}

// A fisheye photo, circle and rim angle theta, with the angle limits UpdateAngles should derive
// from them.
struct UpdateCase {
    const char* what;
    int w, h, cx, cy, radius;
    double theta;
    double above, below, left, right;
};

TEST(LensModel, FisheyeUpdateAnglesFollowsTheCutCircle) {
    // The limits follow the part of the image circle inside the photo. When an edge cuts the
    // circle, the limit scales with the edge's distance from the centre: in row two an edge 240
    // pixels away on a 300-pixel circle gives 1.2 × 240 / 300 = 0.96. A circle that fits, or a
    // zero radius, keeps the limits the profile gives.
    const UpdateCase cases[] = {
        {"circle inside the photo", 640, 480, 320, 240, 200, 1.8, kHalfPi, -kHalfPi, 1.8, kTwoPi - 1.8},
        {"top and bottom cut", 640, 480, 320, 240, 300, 1.2, 0.96, -0.96, 1.2, kTwoPi - 1.2},
        // The left edge at 100 pixels cuts the circle inside the photo's height: the corner point
        // at (−100, ±240) from the centre decides.
        {"left edge cut within the height", 640, 480, 100, 240, 300, 1.2, 0.96, -0.96, 0.5800475344814227,
         kTwoPi - 1.2},
        // The chord at the left edge is taller than the photo above the centre: the rim decides.
        {"left edge cut beyond the height", 640, 480, 100, 100, 300, 1.2, 1.2, -0.4, 0.70876519473607, kTwoPi - 1.2},
        {"right edge cut", 640, 480, 540, 240, 300, 1.2, 0.96, -0.96, 1.2, kTwoPi - 0.5800475344814227},
        {"no radius", 640, 480, 320, 240, 0, 1.2, 1.2, -1.2, 1.2, kTwoPi - 1.2},
    };
    for (const auto& c : cases) {
        Ref<FisheyeLens> lens = NewFisheyeLens(c.theta);
        ASSERT_TRUE(lens);
        Ref<Bitmap24> photo = Photo(c.w, c.h);
        lens->SetImage(photo.get());
        lens->ptCenter = {c.cx, c.cy};
        lens->nRadiusOuter = c.radius;
        lens->dAngleNorthDirection = 0.25;
        ASSERT_EQ(lens->UpdateAngles(), 1) << c.what;
        EXPECT_NEAR(lens->dAngleAbove, c.above, 1e-12) << c.what;
        EXPECT_NEAR(lens->dAngleBelow, c.below, 1e-12) << c.what;
        EXPECT_NEAR(lens->dAngleLeft, c.left, 1e-12) << c.what;
        EXPECT_NEAR(lens->dAngleRight, c.right, 1e-12) << c.what;
        // UpdateAngles leaves the north direction alone.
        EXPECT_EQ(lens->dAngleNorthDirection, 0.25) << c.what;
    }
}

// UpdateAngles returns 0 when there is no photo, or when the centre lies outside the photo (here x
// must be 0 to 63 and y 0 to 47). It also returns 0 for a NaN rim angle and when there is no
// profile. No refusal changes dAngleRight.
TEST(LensModel, FisheyeUpdateAnglesRefusesWhatItCannotMeasure) {
    Ref<FisheyeLens> lens = NewFisheyeLens(1.2);
    ASSERT_TRUE(lens);
    const double right = lens->dAngleRight;
    EXPECT_EQ(lens->UpdateAngles(), 0);  // no photograph
    Ref<Bitmap24> photo = Photo(64, 48);
    lens->SetImage(photo.get());
    for (LensPoint centre : {LensPoint{-1, 10}, LensPoint{64, 10}, LensPoint{10, -1}, LensPoint{10, 48}}) {
        lens->ptCenter = centre;
        EXPECT_EQ(lens->UpdateAngles(), 0) << centre.x << "," << centre.y;
    }
    lens->ptCenter = {32, 24};
    Ref<FisheyeLensProfile> profile = Ref<FisheyeLensProfile>::Adopt(lens->GetProfile());
    profile->dAngleAbove = std::nan("");
    EXPECT_EQ(lens->UpdateAngles(), 0);
    lens->SetProfile(nullptr);
    EXPECT_EQ(lens->UpdateAngles(), 0);
    EXPECT_EQ(lens->dAngleRight, right);

    // A round lens has nothing to derive: it reports success and leaves its limits untouched.
    Ref<RoundLens> round = NewRoundLens();
    ASSERT_TRUE(round);
    round->dAngleLeft = 0.5;
    EXPECT_EQ(round->UpdateAngles(), 1);
    EXPECT_EQ(round->dAngleLeft, 0.5);
}

TEST(LensModel, CloneCopiesGeometryAndProfileButNotThePhotograph) {
    Ref<RoundLens> lens = NewRoundLens(0.4);
    ASSERT_TRUE(lens);
    Ref<Bitmap24> photo = Photo(640, 480);
    lens->SetImage(photo.get());
    lens->dAngleRight = 0.5;
    lens->dAngleLeft = 1.5;
    lens->bReverseVertical = 1;
    // Clone gives a new lens with the geometry, the recorded size and a separate profile copy, but
    // no photograph.
    Ref<RoundLens> copy = Ref<RoundLens>::Adopt(lens->Clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsKindOf(kTypeRoundLens));
    EXPECT_EQ(copy->Photo(), nullptr);
    EXPECT_EQ(photo->RefCount(), 2);  // the original only
    EXPECT_EQ(copy->ptCenter.x, 320);
    EXPECT_EQ(copy->ptCenter.y, 240);
    // 96 is 240 × 0.4, copied from the original lens.
    EXPECT_EQ(copy->nRadiusInner, 96);
    EXPECT_EQ(copy->nRadiusOuter, 240);
    EXPECT_EQ(copy->dAngleRight, 0.5);
    EXPECT_EQ(copy->dAngleLeft, 1.5);
    EXPECT_EQ(copy->dAngleNorthDirection, kHalfPi);
    EXPECT_EQ(copy->bReverseVertical, 1);
    EXPECT_EQ(copy->sizeImage.cx, 640);
    EXPECT_EQ(copy->sizeImage.cy, 480);

    Ref<RoundLensProfile> original = Ref<RoundLensProfile>::Adopt(lens->GetProfile());
    Ref<RoundLensProfile> cloned = Ref<RoundLensProfile>::Adopt(copy->GetProfile());
    ASSERT_TRUE(original && cloned);
    EXPECT_NE(original.get(), cloned.get());
    EXPECT_EQ(cloned->dRadiusRatio, 0.4);
    // Changing one side leaves the other alone.
    copy->ptCenter.x = 1;
    copy->nRadiusInner = 2;
    cloned->dRadiusRatio = 0.1;
    EXPECT_EQ(lens->ptCenter.x, 320);
    EXPECT_EQ(lens->nRadiusInner, 96);
    EXPECT_EQ(original->dRadiusRatio, 0.4);

    Ref<FisheyeLens> fisheye = NewFisheyeLens(1.8);
    ASSERT_TRUE(fisheye);
    fisheye->SetImage(photo.get());
    fisheye->dAngleNorthDirection = 2.5;
    Ref<FisheyeLens> fisheyeCopy = Ref<FisheyeLens>::Adopt(fisheye->Clone());
    ASSERT_TRUE(fisheyeCopy);
    EXPECT_TRUE(fisheyeCopy->IsKindOf(kTypeFisheyeLens));
    EXPECT_EQ(fisheyeCopy->Photo(), nullptr);
    EXPECT_EQ(fisheyeCopy->nRadiusOuter, 240);
    EXPECT_EQ(fisheyeCopy->dAngleNorthDirection, 2.5);
    EXPECT_DOUBLE_EQ(fisheyeCopy->dAngleLeft, 1.8);
    Ref<FisheyeLensProfile> fisheyeProfile = Ref<FisheyeLensProfile>::Adopt(fisheyeCopy->GetProfile());
    ASSERT_TRUE(fisheyeProfile);
    EXPECT_EQ(fisheyeProfile->dAngleAbove, 1.8);
    EXPECT_TRUE(fisheyeProfile->HasCurve());

    // A lens whose profile was taken away clones without one.
    fisheye->SetProfile(nullptr);
    // With no profile to copy, the clone has none either.
    Ref<FisheyeLens> bare = Ref<FisheyeLens>::Adopt(fisheye->Clone());
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->GetProfile(), nullptr);
}

TEST(LensModel, HeldThroughTheCommonBase) {
    Ref<RoundLens> round = NewRoundLens();
    Ref<FisheyeLens> fisheye = NewFisheyeLens();
    ASSERT_TRUE(round && fisheye);
    // Both kinds are driven through LensModel pointers. A 200 × 100 photo gives each kind centre x
    // 100 and outer radius 50, half the smaller side.
    for (LensModel* lens : {static_cast<LensModel*>(round.get()), static_cast<LensModel*>(fisheye.get())}) {
        Ref<Bitmap24> photo = Photo(200, 100);
        lens->SetImage(photo.get());
        EXPECT_EQ(lens->ptCenter.x, 100);
        EXPECT_EQ(lens->nRadiusOuter, 50);
        Ref<LensModel> copy = Ref<LensModel>::Adopt(lens->Clone());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->nRadiusOuter, 50);
        Ref<LensProfile> profile = Ref<LensProfile>::Adopt(lens->GetProfile());
        EXPECT_TRUE(profile);
        EXPECT_GT(lens->GetParameterBlockSize(), 0);
    }
}

}  // namespace
