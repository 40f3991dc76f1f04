// Keeping the view inside what may be shown: partial panoramas, the minimum zoom, visible angles,
// the circular field of a fisheye, lens shading, and records and requests that make no sense.
#include "view/view_renderer.h"
#include "view/view_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace view_test;

namespace {

PanoramaView Partial(double right, double span, double above, double below) {
    PanoramaView v;
    v.dAngleRight = right;
    v.dAngleLeft = Mod2Pi(right + span);
    v.dAngleAbove = above;
    v.dAngleBelow = below;
    return v;
}

PanoramaView Fisheye(double radius) {
    PanoramaView v;
    v.dAngleRight = kTwoPi - radius;
    v.dAngleLeft = radius;
    v.dAngleAbove = radius;
    v.dAngleBelow = -radius;
    v.dRadiusAngle = radius;
    return v;
}

// Drawn pixels whose direction lies outside the panorama's angles. The panorama's columns stand at
// whole positions 0 … pw − 1 and its angles span [0, pw]: a view at the edge may show up to half a
// column past the last one, which nearest sampling draws black. That is inside the edge and allowed.
long PixelsPastTheEdges(const ViewRenderer& r, const Panorama& p) {
    const PanoramaView& rec = p.GetView();
    const int pw = p.GetPicture()->Width(), ph = p.GetPicture()->Height();
    long past = 0;
    const int dw = r.GetDrawnWidth(), dh = r.GetDrawnHeight();
    for (int k = 0; k < dh; ++k)
        for (int c = 0; c < dw; ++c) {
            // The view's outline bounds what it shows; inside it only black pixels need a look.
            const std::uint8_t* q = DrawnPixel(r, c, k);
            const bool black = (q[0] | q[1] | q[2]) == 0;
            if (!black && c != 0 && k != 0 && c != dw - 1 && k != dh - 1) continue;
            double u, v;
            const Direction d = OracleDirection(r, c, k);
            // A pixel exactly on the left edge (column 0) is the edge itself, whichever way it wraps.
            if (std::fabs(std::remainder(d.azimuth - rec.dAngleLeft, kTwoPi)) < 1e-9) continue;
            OraclePosition(rec, pw, ph, r.GetAzimuth(), d, u, v);
            const bool inside = u > -1e-6 && u < pw + 1e-6 && v > -1e-6 && v < ph + 1e-6;
            if (!inside || (black && u < pw - 0.501 && v < ph - 0.501)) ++past;
        }
    return past;
}

// The largest angle from the axis (azimuth 0, elevation 0) among the view's four corners.
double WidestCornerAngle(const ViewRenderer& r) {
    double widest = 0;
    const int dh = r.GetDrawnHeight();
    for (int x : {0, r.GetViewWidth()})
        for (int y : {dh - r.GetViewHeight(), dh}) {
            double az, el;
            r.ViewPixelToAngles(x, y, az, el);
            widest = std::max(widest, std::acos(std::cos(el) * std::cos(az)));
        }
    return widest;
}

}  // namespace

// The panoramas contain the horizon: for one lying wholly above or below it, the documented rule
// (view centre ± half the vertical angle within the picture) lets the corners of a tilted view
// reach past the picture's edge nearer the horizon.
TEST(ViewLimits, PartialPanoramaCannotBePannedOrZoomedPastItsEdges) {
    struct Case {
        const char* name;
        PanoramaView record;
    };
    const Case cases[] = {
        {"120 degrees across azimuth 0", Partial(5.5, kTwoPi / 3, 0.6, -0.45)},
        {"200 degrees", Partial(1.0, 3.5, 0.9, -0.3)},
        {"70 degrees, high", Partial(2.0, 1.2, 1.3, -0.2)},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> angle(-7, 7), zoom(0.05, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Panorama> p = MakeCodedPanorama(900, 500, c.record);
        Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(320, 240));
        ASSERT_TRUE(r->AttachPanorama(p.get()));
        const double span = HorizontalSpan(c.record);
        for (int i = 0; i < 300; ++i) {
            switch (i % 3) {
                case 0: r->SetAzimuth(angle(random)); break;
                case 1: r->SetElevation(angle(random)); break;
                default: r->SetZoom(zoom(random)); break;
            }
            EXPECT_GE(r->GetZoom(), r->GetMinimumZoom());
            EXPECT_LE(r->GetVerticalFieldOfView(), c.record.dAngleAbove - c.record.dAngleBelow + 1e-9);
            EXPECT_LE(r->GetHorizontalFieldOfView(), std::min(span, kPi) + 1e-9);
            EXPECT_LE(r->GetElevation() + r->GetVerticalFieldOfView() / 2, c.record.dAngleAbove + 1e-9);
            EXPECT_GE(r->GetElevation() - r->GetVerticalFieldOfView() / 2, c.record.dAngleBelow - 1e-9);
            ASSERT_TRUE(r->Draw(kSampleNearest));
            ASSERT_EQ(PixelsPastTheEdges(*r, *p), 0) << "step " << i << ": azimuth " << r->GetAzimuth() << " elevation "
                                          << r->GetElevation() << " zoom " << r->GetZoom();
        }
    }
}

TEST(ViewLimits, RequestInTheMissingPartSnapsToTheNearerEdge) {
    // 120° from azimuth 5.5 to 5.5 + 2π/3; the missing part is split at span/2 + π = 240° from the
    // right edge: requests up to there go to the left edge, beyond it to the right edge.
    const PanoramaView rec = Partial(5.5, kTwoPi / 3, 0.6, -0.45);
    Ref<Panorama> p = MakeCodedPanorama(600, 300, rec);
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(320, 240));
    ASSERT_TRUE(r->AttachPanorama(p.get()));
    r->SetZoom(1.0);
    const double h = r->GetHorizontalFieldOfView() / 2;
    const double deg = kPi / 180;
    enum Edge { kNone, kLeftEdge, kRightEdge };
    struct Case {
        double fromRight;  // request, degrees from the right edge
        Edge expected;
    };
    const Case cases[] = {{60, kNone},       {10, kRightEdge},  {115, kLeftEdge}, {150, kLeftEdge},
                          {239.9, kLeftEdge}, {240.1, kRightEdge}, {330, kRightEdge}, {-5, kRightEdge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromRight);
        r->SetElevation(0);
        const double request = rec.dAngleRight + c.fromRight * deg;
        const double got = r->SetAzimuth(request);
        EXPECT_DOUBLE_EQ(got, r->GetAzimuth());
        // The view's outer columns at the horizon.
        double leftBorder, rightBorder, el;
        r->ViewPixelToAngles(0, r->GetDrawnHeight() - r->GetViewHeight() / 2, leftBorder, el);
        r->ViewPixelToAngles(r->GetViewWidth(), r->GetDrawnHeight() - r->GetViewHeight() / 2, rightBorder, el);
        switch (c.expected) {
            case kNone: EXPECT_NEAR(std::remainder(got - request, kTwoPi), 0, 1e-12); break;
            case kLeftEdge: EXPECT_NEAR(std::remainder(leftBorder - rec.dAngleLeft, kTwoPi), 0, 1e-9); break;
            case kRightEdge: EXPECT_NEAR(std::remainder(rightBorder - rec.dAngleRight, kTwoPi), 0, 1e-9); break;
        }
        EXPECT_NEAR(std::remainder(got - leftBorder, kTwoPi), -h, 1e-9);
    }
}

TEST(ViewLimits, ZoomStopsAtTheMinimumAndFollowsTheConstrainedFlag) {
    const PanoramaView rec = Partial(0.5, 1.0, 0.3, -0.3);
    Ref<Panorama> p = MakeCodedPanorama(400, 240, rec);
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(320, 240));
    ASSERT_TRUE(r->AttachPanorama(p.get()));
    const double minimum = r->GetMinimumZoom();
    EXPECT_GT(minimum, 1.0);  // 0.6 rad high and 1 rad wide: narrower than 45° × 34°
    EXPECT_GE(r->GetZoom(), minimum);  // attaching raised the zoom
    EXPECT_DOUBLE_EQ(r->SetZoom(0.1), minimum);
    EXPECT_LE(r->GetVerticalFieldOfView(), 0.6 + 1e-12);
    EXPECT_LE(r->GetHorizontalFieldOfView(), 1.0 + 1e-12);
    EXPECT_DOUBLE_EQ(r->SetZoom(minimum * 3), minimum * 3);
    r->SetConstrained(false);
    EXPECT_DOUBLE_EQ(r->SetZoom(0.1), 0.1);
    EXPECT_DOUBLE_EQ(r->SetAzimuth(3.0), 3.0);
    EXPECT_DOUBLE_EQ(r->SetElevation(-1.0), -1.0);
    // Not constrained, out-of-range directions are drawn as black, without reading outside.
    ASSERT_TRUE(r->Draw(kSampleBilinear));
    EXPECT_GT(BlackPixels(*r), 0);
}

TEST(ViewLimits, FullCircleTurnsFreelyAndStopsAtThePoles) {
    Ref<Panorama> p = MakeCodedPanorama(800, 400, FullSphere());
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(320, 240));
    ASSERT_TRUE(r->AttachPanorama(p.get()));
    EXPECT_TRUE(r->IsFullCircle());
    EXPECT_DOUBLE_EQ(r->GetMinimumZoom(), 0);
    EXPECT_NEAR(r->SetAzimuth(-0.25), kTwoPi - 0.25, 1e-12);
    EXPECT_NEAR(r->SetAzimuth(13.0), 13.0 - 2 * kTwoPi, 1e-12);
    const double hv = r->GetVerticalFieldOfView() / 2;
    EXPECT_NEAR(r->SetElevation(1.5), kHalfPi - hv, 1e-12);
    EXPECT_NEAR(r->SetElevation(-3.0), -kHalfPi + hv, 1e-12);
    EXPECT_NEAR(r->SetElevation(0.2), 0.2, 1e-15);
}

TEST(ViewLimits, VisibleAnglesBoundTheViewAndCanBeSwitchedOff) {
    PanoramaView rec = FullSphere();
    rec.dVisibleAngleAbove = 0.5;
    rec.dVisibleAngleBelow = -0.4;
    Ref<Panorama> p = MakeCodedPanorama(800, 400, rec);
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(320, 240));
    ASSERT_TRUE(r->AttachPanorama(p.get()));
    EXPECT_TRUE(r->GetUseVisibleAngles());
    EXPECT_GT(r->GetMinimumZoom(), 0);  // the visible band is only 0.9 rad high
    r->SetZoom(1.5);
    const double hv = r->GetVerticalFieldOfView() / 2;
    EXPECT_NEAR(r->SetElevation(1.0), 0.5 - hv, 1e-12);
    EXPECT_NEAR(r->SetElevation(-1.0), -0.4 + hv, 1e-12);
    EXPECT_NEAR(r->GetElevationLimitHigh(), 0.5 - hv, 1e-12);
    r->SetUseVisibleAngles(false);
    EXPECT_FALSE(r->GetUseVisibleAngles());
    EXPECT_DOUBLE_EQ(r->GetMinimumZoom(), 0);
    EXPECT_NEAR(r->SetElevation(1.0), 1.0, 1e-12);
    r->SetUseVisibleAngles(true);  // switching back on brings the view back inside
    EXPECT_NEAR(r->GetElevation(), 0.5 - hv, 1e-12);

    // Side limits on a partial panorama: the view's edges stay between them.
    PanoramaView side = Partial(0.5, 2.5, 0.8, -0.8);
    side.dVisibleAngleAbove = 0.7;
    side.dVisibleAngleBelow = -0.7;
    side.dVisibleAngleRight = 1.0;
    side.dVisibleAngleLeft = 2.2;
    Ref<Panorama> q = MakeCodedPanorama(800, 400, side);
    ASSERT_TRUE(r->AttachPanorama(q.get()));
    for (double request : {0.0, 0.9, 1.6, 2.5, 4.0}) {
        r->SetElevation(0.6);
        const double a = r->SetAzimuth(request);
        const double corner = std::max(r->GetAzimuth() - r->GetAzimuthLimitLow(), 0.0);
        EXPECT_GE(a, 1.0 - 1e-9) << request;
        EXPECT_LE(a, 2.2 + 1e-9) << request;
        EXPECT_GE(corner, 0);
        EXPECT_GE(a, r->GetAzimuthLimitLow() - 1e-12);
        EXPECT_LE(a, r->GetAzimuthLimitHigh() + 1e-12);
    }
    // A visible band with no height cannot be used.
    PanoramaView flat = FullSphere();
    flat.dVisibleAngleAbove = 0.2;
    flat.dVisibleAngleBelow = 0.2;
    Ref<Panorama> f = MakeCodedPanorama(64, 32, flat);
    ASSERT_TRUE(r->AttachPanorama(f.get()));
    EXPECT_FALSE(r->GetUseVisibleAngles());
    r->SetUseVisibleAngles(true);
    EXPECT_FALSE(r->GetUseVisibleAngles());
}

// A fisheye panorama keeps its profile's visible band, which by default runs from pole to pole.
// The view must still turn as far as its corners allow at its own elevation, and come in as it tilts.
TEST(ViewLimits, VisibleBandFromPoleToPoleStillLetsTheViewTurn) {
    PanoramaView rec = Partial(3 * kHalfPi, kPi, kHalfPi, -kHalfPi);
    rec.dVisibleAngleAbove = kHalfPi;
    rec.dVisibleAngleBelow = -kHalfPi;
    Ref<Panorama> p = MakeCodedPanorama(900, 900, rec);
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(320, 240));
    ASSERT_TRUE(r->AttachPanorama(p.get()));
    ASSERT_TRUE(r->GetUseVisibleAngles());
    r->SetZoom(1.0);
    r->SetElevation(0);
    const double h = r->GetHorizontalFieldOfView() / 2;
    // Level: as far as the side edges allow, on both sides.
    EXPECT_NEAR(r->SetAzimuth(1.0), 1.0, 1e-12);
    EXPECT_NEAR(r->SetAzimuth(2.0), kHalfPi - h, 1e-12);
    EXPECT_NEAR(r->SetAzimuth(-1.4), Mod2Pi(h - kHalfPi), 1e-12);
    // Tilting up at the edge brings the azimuth in; the corners never leave the panorama.
    r->SetAzimuth(2.0);
    r->SetElevation(0.9);
    EXPECT_LT(r->GetAzimuth(), kHalfPi - h - 0.05);
    EXPECT_GT(r->GetAzimuth(), 0.1);
    // (A view whose edge reaches a pole shows that pole, whose azimuth is every azimuth: the walk
    // keeps clear of it.)
    std::mt19937 random(11);
    std::uniform_real_distribution<double> angle(-7, 7), elevation(-1.2, 1.2), zoom(0.5, 4);
    for (int i = 0; i < 150; ++i) {
        switch (i % 3) {
            case 0: r->SetAzimuth(angle(random)); break;
            case 1: r->SetElevation(elevation(random)); break;
            default: r->SetZoom(zoom(random)); break;
        }
        ASSERT_TRUE(r->Draw(kSampleNearest));
        ASSERT_EQ(PixelsPastTheEdges(*r, *p), 0) << "step " << i << ": azimuth " << r->GetAzimuth() << " elevation "
                                              << r->GetElevation() << " zoom " << r->GetZoom();
    }
}

TEST(ViewLimits, FisheyeViewKeepsItsCornersInsideTheCircle) {
    const double radius = 1.2;
    Ref<Panorama> p = MakeCodedPanorama(600, 600, Fisheye(radius));
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(320, 240));
    ASSERT_TRUE(r->AttachPanorama(p.get()));
    ASSERT_TRUE(r->IsCircularField());
    ASSERT_TRUE(r->HasEdgeTables());
    EXPECT_FALSE(r->HasLensShading());
    std::mt19937 random(11);
    std::uniform_real_distribution<double> angle(-4, 4), zoom(0.5, 3);
    double widest = 0;
    for (int i = 0; i < 400; ++i) {
        switch (i % 3) {
            case 0: r->SetAzimuth(angle(random)); break;
            case 1: r->SetElevation(angle(random)); break;
            default: r->SetZoom(zoom(random)); break;
        }
        widest = std::max(widest, WidestCornerAngle(*r));
        EXPECT_LE(std::fabs(r->GetElevation()), r->GetElevationLimitHigh() + 1e-12);
    }
    std::printf("[ fisheye limits ] widest corner %.4f rad for a circle of %.4f rad\n", widest, radius);
    // The edge tables are splines through 16 points: a corner may overshoot the circle a little.
    EXPECT_LE(widest, radius + 0.02);
    EXPECT_GT(widest, radius - 0.1);  // and the limits are not needlessly tight
}

TEST(ViewLimits, LensShadingNarrowsTheShownRange) {
    PanoramaView rec = Fisheye(1.4);
    rec.dShadeRatioRight = 0.1;
    rec.dShadeRatioLeft = 0.2;
    rec.dShadeRatioAbove = 0.25;
    rec.dShadeRatioBelow = 0.15;
    Ref<Panorama> p = MakeCodedPanorama(500, 500, rec);
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(320, 240));
    ASSERT_TRUE(r->AttachPanorama(p.get()));
    ASSERT_TRUE(r->HasLensShading());
    // The straight default curve inverts to 1 − ratio.
    EXPECT_NEAR(r->GetShadeLimitRight(), kTwoPi - 0.9 * 1.4, 1e-9);
    EXPECT_NEAR(r->GetShadeLimitLeft(), 0.8 * 1.4, 1e-9);
    EXPECT_NEAR(r->GetShadeLimitAbove(), 0.75 * 1.4, 1e-9);
    EXPECT_NEAR(r->GetShadeLimitBelow(), -0.85 * 1.4, 1e-9);
    for (double request : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
        r->SetAzimuth(request);
        r->SetElevation(request * 1.5);
        const double a = std::remainder(r->GetAzimuth(), kTwoPi);
        const double h = r->GetHorizontalFieldOfView() / 2, hv = r->GetVerticalFieldOfView() / 2;
        EXPECT_LE(a + h, 0.8 * 1.4 + 1e-9) << request;
        EXPECT_GE(a - h, -0.9 * 1.4 - 1e-9) << request;
        EXPECT_LE(r->GetElevation() + hv, 0.75 * 1.4 + 1e-9) << request;
        EXPECT_GE(r->GetElevation() - hv, -0.85 * 1.4 - 1e-9) << request;
    }
    // Shading needs a fisheye radius, a ratio, a curve without zeros, and a partial panorama.
    struct Off {
        const char* name;
        void (*change)(PanoramaView&);
    };
    const Off off[] = {
        {"no ratio", [](PanoramaView& v) { v.dShadeRatioRight = v.dShadeRatioLeft = v.dShadeRatioAbove = v.dShadeRatioBelow = 0; }},
        {"zero curve value", [](PanoramaView& v) { v.dCurveArray[4] = 0; }},
        {"no radius", [](PanoramaView& v) { v.dRadiusAngle = 0; }},
        {"full circle", [](PanoramaView& v) { v.dAngleLeft = v.dAngleRight = 0; }},
        {"curve not a number", [](PanoramaView& v) { v.dCurveArray[7] = std::nan(""); }},
    };
    for (const Off& o : off) {
        PanoramaView changed = rec;
        o.change(changed);
        Ref<Panorama> q = MakeCodedPanorama(100, 100, changed);
        ASSERT_TRUE(r->AttachPanorama(q.get())) << o.name;
        EXPECT_FALSE(r->HasLensShading()) << o.name;
    }
}

TEST(ViewLimits, AbsurdRecordsAreRefusedAndTheOldPanoramaStays) {
    Ref<Panorama> good = MakeCodedPanorama(400, 200, FullSphere());
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(160, 120));
    ASSERT_TRUE(r->AttachPanorama(good.get()));
    const double nan = std::nan("");
    struct Case {
        const char* name;
        void (*change)(PanoramaView&);
    };
    const Case cases[] = {
        {"azimuth NaN", [](PanoramaView& v) { v.dAngleLeft = std::nan(""); }},
        {"above infinite", [](PanoramaView& v) { v.dAngleAbove = INFINITY; }},
        {"below NaN", [](PanoramaView& v) { v.dAngleBelow = std::nan(""); }},
        {"no vertical span", [](PanoramaView& v) { v.dAngleAbove = v.dAngleBelow = 0.3; }},
        {"upside down", [](PanoramaView& v) { std::swap(v.dAngleAbove, v.dAngleBelow); }},
        {"needle-thin horizontal span", [](PanoramaView& v) { v.dAngleRight = 1.0; v.dAngleLeft = 1.0 + 1e-12; }},
        {"visible angle NaN", [](PanoramaView& v) { v.dVisibleAngleAbove = std::nan(""); }},
        {"radius infinite", [](PanoramaView& v) { v.dRadiusAngle = -INFINITY; }},
    };
    for (const Case& c : cases) {
        PanoramaView rec = FullSphere();
        c.change(rec);
        Ref<Panorama> bad = MakeCodedPanorama(64, 32, rec);
        EXPECT_FALSE(r->AttachPanorama(bad.get())) << c.name;
        EXPECT_EQ(r->GetPanorama(), good.get()) << c.name;
        EXPECT_EQ(bad->RefCount(), 1) << c.name;
    }
    EXPECT_FALSE(r->AttachPanorama(nullptr));
    Ref<Panorama> empty = MakeCodedPanorama(8, 8, FullSphere());
    empty->SetPicture(nullptr);
    EXPECT_FALSE(r->AttachPanorama(empty.get()));

    // Requests that are not numbers, or zooms that are not positive, change nothing.
    r->SetZoom(1.5);
    r->SetAzimuth(1.0);
    r->SetElevation(0.2);
    for (double z : {0.0, -1.0, nan, double(INFINITY), -double(INFINITY)}) EXPECT_DOUBLE_EQ(r->SetZoom(z), 1.5) << z;
    EXPECT_DOUBLE_EQ(r->SetAzimuth(nan), 1.0);
    EXPECT_DOUBLE_EQ(r->SetAzimuth(INFINITY), 1.0);
    EXPECT_DOUBLE_EQ(r->SetElevation(nan), 0.2);
    const double big = r->SetAzimuth(1e300);
    EXPECT_TRUE(big >= 0 && big < kTwoPi);
    r->SetConstrained(false);
    const double e = r->SetElevation(10.0);
    EXPECT_NEAR(e, 10.0 - 2 * kTwoPi, 1e-12);  // into [−π, π]
    // Absurdly small and large zooms are clamped, and drawing stays inside every buffer.
    for (double z : {1e-300, 1e300}) {
        r->SetZoom(z);
        EXPECT_TRUE(std::isfinite(r->GetFocalLength()) && r->GetFocalLength() > 0);
        EXPECT_TRUE(r->Draw(kSampleBilinear));
        int x, y;
        r->AnglesToViewPixel(1.0, 0.0, x, y);
    }
}
