// Creating view renderers, the field of view, and the two mappings between view pixels and
// panorama directions.
#include "view/view_renderer.h"
#include "view/view_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace view_test;

TEST(ViewRendererCreation, RefusesRectanglesThatDoNotFit) {
    Ref<Bitmap24> target = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(target->Create(200, 100));
    struct Case {
        int w, h, left, top;
    };
    const Case bad[] = {{0, 10, 0, 0},   {10, 0, 0, 0},  {-5, 10, 0, 0},  {10, 10, -1, 0}, {10, 10, 0, -1},
                        {201, 10, 0, 0}, {10, 101, 0, 0}, {150, 10, 51, 0}, {10, 60, 0, 41}};
    for (const Case& c : bad) {
        EXPECT_EQ(CreateViewRenderer(c.w, c.h, target.get(), c.left, c.top), nullptr)
            << c.w << "x" << c.h << " at " << c.left << "," << c.top;
    }
    EXPECT_EQ(CreateViewRenderer(10, 10, nullptr, 0, 0), nullptr);
    Ref<Bitmap24> empty = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_EQ(CreateViewRenderer(1, 1, empty.get(), 0, 0), nullptr);
    for (int side : {0, -3, 40000}) {
        EXPECT_EQ(CreateViewRenderer(side, 10), nullptr);
        EXPECT_EQ(CreateViewRenderer(10, side), nullptr);
    }
}

TEST(ViewRendererCreation, PlacesTheRectangleCountingRowsFromTheTop) {
    Ref<Bitmap24> target = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(target->Create(200, 100));
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(70, 33, target.get(), 12, 20));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->IsKindOf(kTypeViewRenderer));
    EXPECT_FALSE(r->IsKindOf(kTypeWideView));
    EXPECT_EQ(r->GetDestinationLeft(), 12);
    EXPECT_EQ(r->GetDestinationBottom(), 100 - 33 - 20);
    EXPECT_EQ(r->GetViewWidth(), 96);  // rounded up to multiples of 32
    EXPECT_EQ(r->GetViewHeight(), 64);
    EXPECT_EQ(r->GetTarget(), target.get());
    EXPECT_EQ(target->RefCount(), 2);  // the renderer shares the target
    r.reset();
    EXPECT_EQ(target->RefCount(), 1);

    Ref<ViewRenderer> own = Ref<ViewRenderer>::Adopt(CreateViewRenderer(64, 40));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->GetTarget()->Width(), 64);
    EXPECT_EQ(own->GetTarget()->Height(), 40);
    EXPECT_EQ(own->GetDestinationLeft(), 0);
    EXPECT_EQ(own->GetDestinationBottom(), 0);
    EXPECT_DOUBLE_EQ(own->GetZoom(), 1.0);
    EXPECT_TRUE(own->IsConstrained());
}

TEST(ViewRendererFieldOfView, ZoomOneShowsFortyFiveDegreesAcross) {
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(640, 360));
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->GetHorizontalFieldOfView(), kPi / 4, 1e-12);
    // The view is 640 × 384 after rounding: the vertical angle follows from the same focal length.
    EXPECT_NEAR(r->GetVerticalFieldOfView(), 2 * std::atan(192 * std::tan(kPi / 8) / 320), 1e-12);
    EXPECT_NEAR(r->HorizontalFieldOfViewAt(2.0), 2 * std::atan(std::tan(kPi / 8) / 2), 1e-12);
    EXPECT_NEAR(r->VerticalFieldOfViewAt(0.5), 2 * std::atan(2 * 192 * std::tan(kPi / 8) / 320), 1e-12);
    EXPECT_DOUBLE_EQ(r->GetZoom(), 1.0);  // asking about another zoom stores nothing
    r->SetConstrained(false);
    r->SetZoom(2.0);
    EXPECT_NEAR(r->GetHorizontalFieldOfView(), r->HorizontalFieldOfViewAt(2.0), 1e-15);
    EXPECT_NEAR(r->GetFocalLength(), 2 * 320 / std::tan(kPi / 8), 1e-9);
}

namespace {

struct MappingCase {
    int w, h;
    double azimuth, elevation, zoom;
};
const MappingCase kMappingCases[] = {
    {640, 480, 0.3, 0.0, 1.0},   {333, 197, 6.2, 0.9, 2.5},  {800, 600, 3.0, -1.2, 0.4},
    {400, 300, 1.0, kHalfPi, 1.0}, {400, 300, 2.0, -kHalfPi, 0.7}, {256, 256, 4.4, 2.5, 1.0},
};

Ref<ViewRenderer> UnconstrainedView(const MappingCase& c) {
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(c.w, c.h));
    r->SetConstrained(false);
    r->SetZoom(c.zoom);
    r->SetAzimuth(c.azimuth);
    r->SetElevation(c.elevation);
    return r;
}

}  // namespace

TEST(ViewMapping, PixelToAnglesAgreesWithTheGeometry) {
    for (const MappingCase& c : kMappingCases) {
        Ref<ViewRenderer> r = UnconstrainedView(c);
        for (int y = 0; y <= c.h; y += 7) {
            for (int x = 0; x < c.w; x += 5) {
                double az, el;
                r->ViewPixelToAngles(x, y, az, el);
                // Row y from the top is buffer row drawn height − y.
                const Direction d = OracleDirection(*r, x, c.h - y);
                EXPECT_NEAR(std::remainder(az - d.azimuth, kTwoPi) * std::cos(el), 0, 1e-9);
                EXPECT_NEAR(el, d.elevation, 1e-9);
                ASSERT_TRUE(az >= 0 && az < kTwoPi);
            }
        }
    }
}

TEST(ViewMapping, PixelAndAnglesInvertEachOther) {
    for (const MappingCase& c : kMappingCases) {
        Ref<ViewRenderer> r = UnconstrainedView(c);
        for (int y = 1; y < c.h; y += 3) {
            for (int x = 1; x < c.w; x += 3) {
                double az, el;
                r->ViewPixelToAngles(x, y, az, el);
                int bx = -1, by = -1;
                ASSERT_TRUE(r->AnglesToViewPixel(az, el, bx, by)) << x << "," << y;
                // trunc() of a value a rounding error short of a whole number loses one.
                EXPECT_LE(std::abs(bx - x), 1);
                EXPECT_LE(std::abs(by - y), 1);
                // And the direction found again is the one asked for, to a pixel's angle.
                double az2, el2;
                r->ViewPixelToAngles(bx, by, az2, el2);
                const double pixelAngle = 1.5 / r->GetFocalLength();
                EXPECT_LT(std::acos(std::min(1.0, std::sin(el) * std::sin(el2) +
                                                      std::cos(el) * std::cos(el2) * std::cos(az - az2))),
                          pixelAngle);
            }
        }
    }
}

TEST(ViewMapping, DirectionsBehindTheViewerOrTooFarAsideGiveNoPixel) {
    for (const MappingCase& c : kMappingCases) {
        Ref<ViewRenderer> r = UnconstrainedView(c);
        int x = 123, y = 456;
        // Straight behind: the antipode of the view axis.
        EXPECT_FALSE(r->AnglesToViewPixel(c.azimuth + kPi, -c.elevation, x, y));
        // 100° to the side at the horizon of the view.
        double az, el;
        r->ViewPixelToAngles(c.w / 2, c.h / 2, az, el);
        EXPECT_FALSE(r->AnglesToViewPixel(az + 1.75, 0.0, x, y));
        EXPECT_EQ(x, 123);  // outputs untouched
        EXPECT_EQ(y, 456);
        EXPECT_FALSE(r->AnglesToViewPixel(std::nan(""), 0.0, x, y));
        EXPECT_FALSE(r->AnglesToViewPixel(0.0, INFINITY, x, y));
    }
    // The limit is ±atan2(4096, F): at zoom 1 and 640 wide, F ≈ 772.5, so 79° aside is still a pixel
    // (far outside the drawn rectangle) and 80° is none.
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(640, 480));
    const double limit = std::atan2(4096.0, r->GetFocalLength());
    int x, y;
    EXPECT_TRUE(r->AnglesToViewPixel(limit - 0.001, 0.0, x, y));
    EXPECT_LT(x, -3000);
    EXPECT_FALSE(r->AnglesToViewPixel(limit + 0.001, 0.0, x, y));
}

// The drawn rectangle is the middle of the view rounded up to multiples of 32: the view's direction
// is seen at its middle pixel, in the mappings and in the drawing alike, and the outline is symmetric.
TEST(ViewMapping, TheViewsDirectionIsTheMiddleOfTheDrawnRectangle) {
    struct Case {
        int w, h;
    };
    const Case cases[] = {{1280, 720}, {333, 197}, {640, 480}, {100, 50}, {47, 300}};
    PanoramaView sphere = FullSphere();
    Ref<Panorama> p = MakeCodedPanorama(2048, 1024, sphere);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(c.w, c.h));
        ASSERT_TRUE(r->AttachPanorama(p.get()));
        r->SetConstrained(false);
        r->SetZoom(1.3);
        r->SetAzimuth(2.0);
        r->SetElevation(0.3);
        // Rows counted from the top: buffer row k is y = h − k; the middle pixel is (w/2, h/2).
        const int midX = c.w / 2, midK = c.h / 2, midY = c.h - midK;
        int x = -1, y = -1;
        ASSERT_TRUE(r->AnglesToViewPixel(2.0, 0.3, x, y));
        EXPECT_EQ(x, midX);
        EXPECT_EQ(y, midY);
        double az, el;
        r->ViewPixelToAngles(midX, midY, az, el);
        EXPECT_NEAR(std::remainder(az - 2.0, kTwoPi), 0, 1e-12);
        EXPECT_NEAR(el, 0.3, 1e-12);
        // The drawing shows the panorama pixel of that direction there.
        ASSERT_TRUE(r->Draw(kSampleNearest));
        int i, j;
        ASSERT_TRUE(Decode(DrawnPixel(*r, midX, midK), i, j));
        EXPECT_NEAR(i, (0 - 2.0 + kTwoPi) * 2048 / kTwoPi, 1.0);
        EXPECT_NEAR(j, (0.3 + kHalfPi) * 1024 / kPi, 1.0);
        // The left and bottom edges lie as far from the axis as the right and top ones (a drawn
        // pixel stands for its lower left corner: the far edges are one pixel past the last ones).
        double leftAz, rightAz, bottomEl, topEl, e0;
        r->SetElevation(0);
        r->ViewPixelToAngles(0, midY, leftAz, e0);
        r->ViewPixelToAngles(c.w - c.w % 2, midY, rightAz, e0);
        r->ViewPixelToAngles(midX, c.h, az, bottomEl);
        r->ViewPixelToAngles(midX, c.h % 2, az, topEl);
        EXPECT_NEAR(std::remainder(leftAz - 2.0, kTwoPi), -std::remainder(rightAz - 2.0, kTwoPi), 1e-12);
        EXPECT_NEAR(bottomEl, -topEl, 1e-12);
    }
}
