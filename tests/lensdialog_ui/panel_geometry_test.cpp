// Which part of the lens circle the pointer takes hold of, and how large and where the photograph
// is shown.
#include "preview_geometry.h"

#include <gtest/gtest.h>

namespace {

using namespace corvato;

// π/2 radians. As a north angle it makes the north line run towards negative window y, straight up
// from the centre.
constexpr double kUp = 1.5707963267948966;

// Photo 800 × 600 at 50 % with the picture 10 px right of and 20 px below the window's corner;
// the circle's centre (400, 300) then lies at window point (210, 170), the inner radius 100 at 50
// window pixels and the outer radius 250 at 125.
PreviewPlacement Placement() {
    PreviewPlacement p;
    // zoom is a percentage applied to photo coordinates before the offset is added: (400, 300) at
    // 50 becomes (200, 150), plus (10, 20).
    p.zoom = 50;
    p.offsetX = 10;
    p.offsetY = 20;
    p.photoWidth = 800;
    p.photoHeight = 600;
    return p;
}

// round selects the circle with an inner radius and a north line. Otherwise the inner radius is 0,
// which the fisheye cases use, and only the centre, the lines and the outer circle are found.
PreviewCircle Circle(bool round, double north = kUp) {
    PreviewCircle c;
    c.round = round;
    c.centreX = 400;
    c.centreY = 300;
    c.radiusInner = round ? 100 : 0;
    c.radiusOuter = 250;
    c.north = north;
    return c;
}

// The centre is caught at distance 5 (4, 3) but not at about 7.1 (5, 5), where the horizontal line
// takes over. Near the inner circle (radius 50 on screen), (34, 44) lies about 5.6 outside it and
// is caught, while (35, 45), about 7.0 outside, is not.
TEST(PanelGeometry, HitTestFindsEachPartWithinSixWindowPixels) {
    struct Case {
        const char* what;
        bool round;
        double north;
        int dx, dy;  // window pixels from the circle's centre (y down)
        int part;
    };
    // The north line runs from 44 to 131 window pixels above the centre (inner 50 − 6 to outer 125
    // + 6); nearer or further out, the same points belong to the vertical line. Where dx and dy
    // share a sign the falling parts are found; where the signs differ, the rising ones.
    const Case cases[] = {
        {"centre", true, kUp, 0, 0, kPartCentre},
        {"centre, distance 5", true, kUp, 4, 3, kPartCentre},
        {"distance 7 on the horizontal line's edge", true, kUp, 5, 5, kPartHorizontalLine},
        {"horizontal line, 6 below", true, kUp, 80, 6, kPartHorizontalLine},
        {"7 below the horizontal line", true, kUp, 80, 7, kPartNone},
        {"vertical line, 6 right, below the centre", true, kUp, 6, 80, kPartVerticalLine},
        {"7 right of the vertical line", true, kUp, 7, 80, kPartNone},
        {"north line from the inner circle less 6", true, kUp, 0, -44, kPartNorth},
        {"inside the inner circle less 6: the vertical line", true, kUp, 0, -43, kPartVerticalLine},
        {"north line to the outer circle plus 6", true, kUp, 0, -131, kPartNorth},
        {"beyond the outer circle plus 6", true, kUp, 0, -132, kPartVerticalLine},
        {"north line, 6 across", true, kUp, 6, -100, kPartNorth},
        {"north pointing right", true, 0.0, 47, 0, kPartNorth},
        {"outer circle, lower right", true, kUp, 75, 100, kPartOuterFalling},
        {"outer circle, upper left", true, kUp, -75, -100, kPartOuterFalling},
        {"outer circle, lower left", true, kUp, -75, 100, kPartOuterRising},
        {"outer circle, upper right", true, kUp, 75, -100, kPartOuterRising},
        {"outer circle plus 6", true, kUp, 79, 105, kPartOuterFalling},
        {"outer circle plus 7", true, kUp, 79, 106, kPartNone},
        {"outer circle less 6", true, kUp, 71, 95, kPartOuterFalling},
        {"outer circle less 7", true, kUp, 71, 94, kPartNone},
        {"inner circle, lower right", true, kUp, 30, 40, kPartInnerFalling},
        {"inner circle, lower left", true, kUp, -30, 40, kPartInnerRising},
        {"inner circle plus 6", true, kUp, 34, 44, kPartInnerFalling},
        {"inner circle plus 7", true, kUp, 35, 45, kPartNone},
        {"inner circle less 6", true, kUp, 27, 35, kPartInnerFalling},
        {"inner circle less 7", true, kUp, 26, 34, kPartNone},
        {"fisheye: no north line", false, kUp, 0, -47, kPartVerticalLine},
        {"fisheye: no inner circle", false, kUp, 30, 40, kPartNone},
        {"fisheye: centre", false, kUp, 3, 4, kPartCentre},
        {"fisheye: outer circle", false, kUp, -75, 100, kPartOuterRising},
        {"fisheye: outer circle plus 7", false, kUp, 79, 106, kPartNone},
    };
    // Each case's offset is added to the centre's window point (210, 170).
    for (const Case& c : cases)
        EXPECT_EQ(HitTest(Circle(c.round, c.north), Placement(), 210 + c.dx, 170 + c.dy), c.part) << c.what;
}

// Scrolling by (30, 40) moves the picture up and left, so the centre shows at (180, 130). Window
// point (210, 170) is then 30, 40 from it, a distance of 50, which lies on the inner circle.
TEST(PanelGeometry, HitTestFollowsTheScrollPosition) {
    PreviewPlacement p = Placement();
    p.scrollX = 30;
    p.scrollY = 40;
    EXPECT_EQ(HitTest(Circle(true), p, 180, 130), kPartCentre);
    EXPECT_EQ(HitTest(Circle(true), p, 210, 170), kPartInnerFalling);  // 30, 40 from the centre
}

// The centre and the north line both get the move pointer. The horizontal line is dragged up and
// down and the vertical line sideways, so each gets the pointer for the direction across it.
TEST(PanelGeometry, EachPartHasItsPointerShape) {
    const struct {
        int part;
        PartCursor cursor;
    } cases[] = {
        {kPartNone, PartCursor::kArrow},          {kPartCentre, PartCursor::kMove},
        {kPartHorizontalLine, PartCursor::kVertical}, {kPartVerticalLine, PartCursor::kHorizontal},
        {kPartInnerFalling, PartCursor::kFallingDiagonal}, {kPartInnerRising, PartCursor::kRisingDiagonal},
        {kPartOuterFalling, PartCursor::kFallingDiagonal}, {kPartOuterRising, PartCursor::kRisingDiagonal},
        {kPartNorth, PartCursor::kMove},
    };
    for (const auto& c : cases) EXPECT_EQ(CursorForPart(c.part), c.cursor) << c.part;
}

// With no chosen zoom (0), the zoom is the smaller of the two window-to-picture ratios times 95,
// truncated, capped at 95 and at least 1. A chosen zoom such as 200 is returned unchanged.
TEST(PanelGeometry, AutomaticZoomFitsAtMostNinetyFivePercentAndLargerPicturesScrollFromTheMiddle) {
    struct ZoomCase {
        int chosen, windowWidth, windowHeight, pictureWidth, pictureHeight, zoom;
    };
    const ZoomCase zooms[] = {
        {0, 400, 300, 800, 600, 47},     // 400 · 95 / 800 = 47.5
        {0, 1000, 300, 800, 600, 47},    // the height decides
        {0, 1000, 1000, 100, 100, 95},   // small pictures are not enlarged past 95 %
        {0, 50, 50, 100000, 100000, 1},  // never 0
        {200, 400, 300, 800, 600, 200},  // a chosen zoom stands
    };
    for (const ZoomCase& z : zooms)
        EXPECT_EQ(ZoomUsed(z.chosen, z.windowWidth, z.windowHeight, z.pictureWidth, z.pictureHeight), z.zoom)
            << z.windowWidth << "x" << z.windowHeight << " " << z.pictureWidth << "x" << z.pictureHeight;

    // A picture narrower than the window is centred at offset (window − scaled) / 2 and has no
    // scroll range. A wider one gets range scaled − window and page window, and starts at range /
    // 2, truncated.
    struct AxisCase {
        int window, scaled, offset, range, page, start;
    };
    const AxisCase axes[] = {
        {400, 301, 49, 0, 400, 0},     // centred, halved by shifting
        {400, 1000, 0, 600, 400, 300}, // scrolls, starting in the middle
        {400, 401, 0, 1, 400, 0},      // the middle (0) within the range
    };
    for (const AxisCase& a : axes) {
        const AxisPlacement got = PlaceAxis(a.window, a.scaled);
        EXPECT_EQ(got.offset, a.offset) << a.scaled;
        EXPECT_EQ(got.range, a.range) << a.scaled;
        EXPECT_EQ(got.page, a.page) << a.scaled;
        EXPECT_EQ(got.start, a.start) << a.scaled;
    }
}

// TurnPointBack must undo TurnCircle's move of the centre to within a pixel, both for quarter
// turns and for free angles. The radius is unaffected by turning.
TEST(PanelGeometry, TurningTheCentreBackUndoesTheTurn) {
    // 400 × 300 photo: a quarter turn one way and the other, and a free angle.
    const double angles[] = {-kUp, kUp, -0.3, 0.45};
    for (double angle : angles) {
        PreviewCircle c;
        c.centreX = 130;
        c.centreY = 210;
        c.radiusOuter = 50;
        const PreviewCircle turned = TurnCircle(c, 400, 300, angle);
        int x = 0, y = 0;
        TurnPointBack(400, 300, angle, turned.centreX, turned.centreY, x, y);
        EXPECT_NEAR(x, 130, 1) << angle;
        EXPECT_NEAR(y, 210, 1) << angle;
        EXPECT_EQ(turned.radiusOuter, 50);
    }
    // A quarter turn clockwise takes photo point (x, y) to (y, W − 1 − x): (210, 269).
    const PreviewCircle quarter = TurnCircle(PreviewCircle{false, 130, 210, 0, 50, 0}, 400, 300, -kUp);
    EXPECT_EQ(quarter.centreX, 210);
    EXPECT_EQ(quarter.centreY, 269);
}

}  // namespace
