// Overlays: 32-bit pictures with alpha laid into the view at a direction, and the hit test.
#include "view/view_renderer.h"
#include "view/view_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace view_test;

namespace {

// A 64 × 48 overlay in four coloured quadrants, all with the same alpha. Rows are bottom-up: the
// top-left quadrant is red, top-right green, bottom-left blue, bottom-right white.
Ref<Bitmap32> QuadrantOverlay(std::uint8_t alpha) {
    Ref<Bitmap32> o = Ref<Bitmap32>::Adopt(CreateBitmap32());
    if (!o || !o->Create(64, 48)) return nullptr;
    for (int j = 0; j < 48; ++j)
        for (int i = 0; i < 64; ++i) {
            std::uint8_t* p = o->GetRows()[j] + 4 * i;
            const bool top = j >= 24, left = i < 32;
            p[0] = (!top && left) || (!top && !left) ? 255 : 0;  // blue
            p[1] = (top && !left) || (!top && !left) ? 255 : 0;  // green
            p[2] = (top && left) || (!top && !left) ? 255 : 0;   // red
            p[3] = alpha;
        }
    return o;
}

Ref<ViewRenderer> GreyView() {
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(320, 240));
    r->SetConstrained(false);
    r->SetAzimuth(1.0);
    r->SetElevation(0.2);
    FillTarget(r->GetTarget(), 100);
    return r;
}

// View pixel (x, y) with y counted from the top as the mapping functions do (1 … drawn height).
const std::uint8_t* Pixel(const ViewRenderer& r, int x, int y) { return DrawnPixel(r, x, r.GetDrawnHeight() - y); }

}  // namespace

TEST(ViewOverlay, QuadrantsAppearWhereTheyBelongAndBlendWithAlpha) {
    Ref<Bitmap32> overlay = QuadrantOverlay(255);
    ASSERT_TRUE(overlay);
    // Off the view's centre: up and to the left (azimuth grows to the left).
    const double az = 1.1, el = 0.3;
    for (int mode : {kSampleNearest, kSampleBilinear, kSampleVerticalLinear}) {
        Ref<ViewRenderer> r = GreyView();
        ASSERT_TRUE(r->DrawOverlay(overlay.get(), az, el, mode, 0.5));
        int cx, cy;
        ASSERT_TRUE(r->AnglesToViewPixel(az, el, cx, cy));
        // Half-diagonal seen under 0.5·π/9 = 10°: the quadrant centres lie about 5° from the centre.
        const int d = static_cast<int>(r->GetFocalLength() * std::tan(0.06));
        auto blended = [](int target, int sample) { return (target * (256 - 255) + sample * 255) >> 8; };
        const std::uint8_t* tl = Pixel(*r, cx - d, cy - d);
        const std::uint8_t* tr = Pixel(*r, cx + d, cy - d);
        const std::uint8_t* bl = Pixel(*r, cx - d, cy + d);
        const std::uint8_t* br = Pixel(*r, cx + d, cy + d);
        EXPECT_EQ(tl[2], blended(100, 255)) << mode;
        EXPECT_EQ(tl[1], blended(100, 0)) << mode;
        EXPECT_EQ(tr[1], blended(100, 255)) << mode;
        EXPECT_EQ(tr[2], blended(100, 0)) << mode;
        EXPECT_EQ(bl[0], blended(100, 255)) << mode;
        EXPECT_EQ(bl[2], blended(100, 0)) << mode;
        EXPECT_EQ(br[0], blended(100, 255)) << mode;
        EXPECT_EQ(br[1], blended(100, 255)) << mode;
        // Far from the overlay the target is untouched.
        EXPECT_EQ(Pixel(*r, 300, 220)[0], 100);
        EXPECT_EQ(Pixel(*r, cx + 3 * d, cy)[1], 100);
    }
}

TEST(ViewOverlay, DrawingAgreesWithTheHitTest) {
    Ref<Bitmap32> overlay = QuadrantOverlay(200);
    Ref<ViewRenderer> r = GreyView();
    const double az = 0.95, el = 0.1, size = 0.8;
    ASSERT_TRUE(r->DrawOverlay(overlay.get(), az, el, kSampleNearest, size));
    long hits = 0, disagreements = 0;
    for (int y = 2; y < 238; ++y) {
        for (int x = 2; x < 318; ++x) {
            const bool hit = r->HitOverlay(x, y, overlay.get(), az, el, 1, size);
            // Pixels right at the overlay's outline may fall either way after interpolation.
            bool edge = false;
            for (int dy = -2; dy <= 2 && !edge; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (r->HitOverlay(x + dx, y + dy, overlay.get(), az, el, 1, size) != hit) edge = true;
            if (edge) continue;
            const bool changed = Pixel(*r, x, y)[0] != 100 || Pixel(*r, x, y)[1] != 100 || Pixel(*r, x, y)[2] != 100;
            hits += hit;
            disagreements += hit != changed;
        }
    }
    EXPECT_GT(hits, 1000);
    EXPECT_EQ(disagreements, 0);
}

TEST(ViewOverlay, AlphaZeroLeavesTheTargetAndPartialAlphaBlends) {
    Ref<ViewRenderer> r = GreyView();
    Ref<Bitmap32> clear = QuadrantOverlay(0);
    ASSERT_TRUE(r->DrawOverlay(clear.get(), r->GetAzimuth(), r->GetElevation(), kSampleBilinear, 1.0));
    for (int y = 1; y <= 240; y += 10)
        for (int x = 0; x < 320; x += 10) ASSERT_EQ(Pixel(*r, x, y)[1], 100);
    Ref<Bitmap32> half = QuadrantOverlay(128);
    int cx, cy;
    ASSERT_TRUE(r->AnglesToViewPixel(r->GetAzimuth(), r->GetElevation(), cx, cy));
    ASSERT_TRUE(r->DrawOverlay(half.get(), r->GetAzimuth(), r->GetElevation(), kSampleNearest, 1.0));
    // Bottom-right quadrant is white: (100·128 + 255·128) >> 8 in every channel.
    const std::uint8_t* p = Pixel(*r, cx + 20, cy + 20);
    EXPECT_EQ(p[0], (100 * 128 + 255 * 128) >> 8);
    EXPECT_EQ(p[2], (100 * 128 + 255 * 128) >> 8);
}

TEST(ViewOverlay, OutOfSightAndAbsurdRequests) {
    Ref<ViewRenderer> r = GreyView();
    Ref<Bitmap32> overlay = QuadrantOverlay(255);
    // Behind the viewer: nothing drawn, nothing hit.
    ASSERT_TRUE(r->DrawOverlay(overlay.get(), r->GetAzimuth() + kPi, 0.0, kSampleBilinear, 1.0));
    for (int y = 1; y <= 240; y += 4)
        for (int x = 0; x < 320; x += 4) {
            ASSERT_EQ(Pixel(*r, x, y)[0], 100);
            ASSERT_FALSE(r->HitOverlay(x, y, overlay.get(), r->GetAzimuth() + kPi, 0.0, 0, 1.0));
        }
    Ref<Bitmap32> empty = Ref<Bitmap32>::Adopt(CreateBitmap32());
    const double nan = std::nan("");
    EXPECT_FALSE(r->DrawOverlay(nullptr, 1.0, 0.2, kSampleBilinear, 1.0));
    EXPECT_FALSE(r->DrawOverlay(empty.get(), 1.0, 0.2, kSampleBilinear, 1.0));
    EXPECT_FALSE(r->DrawOverlay(overlay.get(), nan, 0.2, kSampleBilinear, 1.0));
    EXPECT_FALSE(r->DrawOverlay(overlay.get(), 1.0, 0.2, 2, 1.0));
    for (double size : {0.0, -1.0, 4.5, 100.0, nan}) {
        EXPECT_FALSE(r->DrawOverlay(overlay.get(), 1.0, 0.2, kSampleBilinear, size)) << size;
        EXPECT_FALSE(r->HitOverlay(160, 120, overlay.get(), 1.0, 0.2, 0, size)) << size;
    }
    EXPECT_EQ(Pixel(*r, 160, 120)[0], 100);
    // A huge overlay seen almost edge-on, very close: every pixel stays inside its buffers.
    ASSERT_TRUE(r->DrawOverlay(overlay.get(), r->GetAzimuth() + 1.5, 0.0, kSampleBilinear, 4.4));
}

TEST(ViewOverlay, HitTestComparesTheLowByteOfTheThreshold) {
    Ref<ViewRenderer> r = GreyView();
    Ref<Bitmap32> overlay = QuadrantOverlay(100);
    int cx, cy;
    ASSERT_TRUE(r->AnglesToViewPixel(r->GetAzimuth(), r->GetElevation(), cx, cy));
    const double az = r->GetAzimuth(), el = r->GetElevation();
    EXPECT_TRUE(r->HitOverlay(cx + 5, cy + 5, overlay.get(), az, el, 100, 1.0));
    EXPECT_FALSE(r->HitOverlay(cx + 5, cy + 5, overlay.get(), az, el, 101, 1.0));
    EXPECT_TRUE(r->HitOverlay(cx + 5, cy + 5, overlay.get(), az, el, 0x364, 1.0));   // low byte 100
    EXPECT_FALSE(r->HitOverlay(cx + 5, cy + 5, overlay.get(), az, el, 0x165, 1.0));  // low byte 101
    // The half-diagonal is seen under size·π/9: a point just inside the corner's direction hits, one
    // just outside does not.
    const double half = std::atan(std::tan(kPi / 9) * 32 / std::hypot(32.0, 24.0));  // half width angle
    const int inside = static_cast<int>(r->GetFocalLength() * std::tan(half * 0.97));
    const int outside = static_cast<int>(r->GetFocalLength() * std::tan(half * 1.03)) + 1;
    EXPECT_TRUE(r->HitOverlay(cx + inside, cy, overlay.get(), az, el, 1, 1.0));
    EXPECT_FALSE(r->HitOverlay(cx + outside, cy, overlay.get(), az, el, 1, 1.0));
    EXPECT_TRUE(r->HitOverlay(cx - inside, cy, overlay.get(), az, el, 1, 1.0));
    EXPECT_FALSE(r->HitOverlay(cx - outside, cy, overlay.get(), az, el, 1, 1.0));
}

// An overlay laid at the view's own direction sits in the middle of the drawn rectangle, whatever
// the rounding of the view to multiples of 32, and the hit test finds it there.
TEST(ViewOverlay, OverlayAtTheViewsDirectionIsCentred) {
    Ref<Bitmap32> overlay = QuadrantOverlay(255);
    for (int height : {240, 200, 256}) {
        SCOPED_TRACE(height);
        Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(300, height));
        r->SetConstrained(false);
        r->SetAzimuth(1.0);
        r->SetElevation(0.2);
        FillTarget(r->GetTarget(), 100);
        ASSERT_TRUE(r->DrawOverlay(overlay.get(), 1.0, 0.2, kSampleNearest, 0.5));
        int minC = 1 << 30, maxC = -1, minK = 1 << 30, maxK = -1;
        for (int k = 0; k < height; ++k)
            for (int c = 0; c < 300; ++c) {
                const std::uint8_t* p = DrawnPixel(*r, c, k);
                if (p[0] == 100 && p[1] == 100 && p[2] == 100) continue;
                minC = std::min(minC, c), maxC = std::max(maxC, c);
                minK = std::min(minK, k), maxK = std::max(maxK, k);
            }
        ASSERT_GE(maxC, 0);
        EXPECT_NEAR((minC + maxC + 1) / 2.0, 150, 1.0);
        EXPECT_NEAR((minK + maxK + 1) / 2.0, height / 2, 1.0);
        EXPECT_TRUE(r->HitOverlay(150, height - height / 2, overlay.get(), 1.0, 0.2, 1, 0.5));
        EXPECT_FALSE(r->HitOverlay(150, height - maxK - 3, overlay.get(), 1.0, 0.2, 1, 0.5));
        EXPECT_TRUE(r->HitOverlay(150, height - maxK + 2, overlay.get(), 1.0, 0.2, 1, 0.5));
    }
}
