// The paper preview's geometry: scale, sheet, printable part, frame, handles, corner drags and the
// way a dragged frame goes back into the layout.
#include "layout_rules.h"
#include "paper_table.h"
#include "preview_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace snapshot {
namespace {

// The square 96 dpi screen that most cases below use; other cases pass their own ScreenDpi to show
// that the x and y resolutions are used separately.
constexpr ScreenDpi kDpi{96, 96};

TEST(PreviewScale, FitsA3InTheAreaLess48PixelsAtMost100Percent) {
    struct Case {
        int orientation, width, height;
        ScreenDpi dpi;
        int scale;
    };
    // Scales are in tenths of a percent and are cut down to a whole number. For landscape 800 ×
    // 600 the width gives 473, and the height would have allowed 552 × 25400 / (96 × 297) = 491. A
    // horizontal 120 dpi lowers the width-bound value to 19100800 / 50400 = 378, and a vertical
    // 120 dpi lowers the portrait value to 278. The result never goes above 1000 and never below
    // 1, even when no room is left or the dpi is zero.
    const Case cases[] = {
        {kOrientationLandscape, 800, 600, kDpi, 473},   // 752 × 25400 / (96 × 420): the width decides
        {kOrientationPortrait, 800, 600, kDpi, 347},    // 552 × 25400 / (96 × 420): the height decides
        {kOrientationLandscape, 800, 600, {120, 96}, 378},
        {kOrientationPortrait, 800, 600, {96, 120}, 278},
        {kOrientationLandscape, 10000, 10000, kDpi, 1000},
        {kOrientationLandscape, 48, 600, kDpi, 1},      // nothing left: still drawable
        {kOrientationLandscape, 800, 600, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(AutomaticScale(c.orientation, c.width, c.height, c.dpi), c.scale);
    }
}

// ComputePreviewGeometry also stores the automatic scale in the layout it is given. For every
// paper, after ApplyPaperChange, that value stays at the A3 landscape 473, so a smaller sheet is
// drawn smaller rather than enlarged.
TEST(PreviewScale, DoesNotChangeWithThePaper) {
    for (int paper = 0; paper < kPaperCount; ++paper) {
        LayoutSettings layout;
        layout.paperIndex = paper;
        ApplyPaperChange(layout);
        ComputePreviewGeometry(layout, 800, 600, kDpi);
        EXPECT_EQ(layout.automaticScale, 473) << paper;
    }
}

// The chosen previewScale decides geometry.scale, while automaticScale is still worked out and
// stored.
TEST(PreviewScale, AChosenScaleWinsOverTheAutomaticOne) {
    LayoutSettings layout;
    layout.previewScale = 250;
    const PreviewGeometry geometry = ComputePreviewGeometry(layout, 800, 600, kDpi);
    EXPECT_EQ(layout.automaticScale, 473);
    EXPECT_EQ(geometry.scale, 250);
}

// The 751 × 531 sheet leaves (800 − 751) / 2 = 24 pixels on the left and (600 − 531) / 2 = 34.5,
// cut to 34, on top. The printable part is inset 16 pixels on each of the four sides.
TEST(PreviewGeometry, CentresTheSheetAndInsetsThePrintablePart) {
    LayoutSettings layout = DefaultLayout();  // A3 landscape
    const PreviewGeometry g = ComputePreviewGeometry(layout, 800, 600, kDpi);
    // 420 mm at 96 dpi is 1587 pixels, 297 mm 1123; at 47.3 % 751 × 531, centred.
    EXPECT_EQ(g.paper, (PixelRect{24, 34, 775, 565}));
    // The 8.91 mm margin is 34 pixels at 100 %, 16 at 47.3 %.
    EXPECT_EQ(g.printable, (PixelRect{40, 50, 759, 549}));
    // 30 mm is 113.4 pixels at 96 dpi and 100 %; at 47.3 % that is 53.6, which rounds to 54.
    EXPECT_EQ(g.minimumFrameWidth, 54);  // 30 mm
    EXPECT_EQ(g.minimumFrameHeight, 54);
    EXPECT_EQ(g.frame, g.printable);     // the default picture fills the printable part
}

TEST(PreviewGeometry, LengthsFollowScaleAndDpi) {
    struct Case {
        int um, scale, dpi, pixels;
    };
    // Whole inches give whole multiples of the dpi, 30 mm at 100 % comes to 113.39 and is kept as
    // 113, and a zero length stays zero.
    const Case cases[] = {
        {25400, 1000, 96, 96}, {25400, 500, 96, 48}, {25400, 4000, 96, 384}, {12700, 1000, 96, 48},
        {30000, 1000, 96, 113}, {297000, 473, 96, 531}, {0, 473, 96, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.um);
        EXPECT_EQ(LengthToPixels(c.um, c.scale, c.dpi), c.pixels);
    }
    // At 400 % the minimum is 113.39 × 4 = 453.5 rounded to 454, not four whole 113-pixel steps.
    EXPECT_EQ(MinimumFrameSize(1000, 96), 113);
    EXPECT_EQ(MinimumFrameSize(4000, 96), 454);
}

TEST(FrameHandles, AreHalfOpenSquaresOutsideTheCorners) {
    const PixelRect frame{100, 100, 300, 200};
    struct Case {
        int x, y, handle;
    };
    // The top-left handle is the 16 × 16 square from (84, 84) to (99, 99), ending one pixel
    // outside the corner. The other handles start on the frame's right and bottom values (300 and
    // 200), which therefore lie outside the frame. Points just off a square, such as (83, 90) or
    // (316, 99), and the corner pixel (100, 100) hit no handle.
    const Case cases[] = {
        {84, 84, kHandleTopLeft},     {99, 99, kHandleTopLeft},      {100, 100, kHandleNone},
        {83, 90, kHandleNone},        {90, 83, kHandleNone},         {300, 84, kHandleTopRight},
        {315, 99, kHandleTopRight},   {316, 99, kHandleNone},        {299, 90, kHandleNone},
        {84, 200, kHandleBottomLeft}, {99, 215, kHandleBottomLeft},  {99, 216, kHandleNone},
        {300, 200, kHandleBottomRight}, {315, 215, kHandleBottomRight}, {200, 150, kHandleNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(HandleAt(frame, c.x, c.y), c.handle);
    }
}

// The printable part and the 54-pixel minimum are those of A3 at 47.3 % above; every Drag starts
// from the same untouched frame.
class CornerDragTest : public ::testing::Test {
protected:
    CornerDragTest() {
        geometry.printable = {40, 50, 759, 549};
        geometry.minimumFrameWidth = 54;
        geometry.minimumFrameHeight = 54;
        geometry.frame = frame;
    }
    // DragCorner is always given the original frame, so each call is one whole drag from press to
    // pointer, not a step added to earlier ones.
    PixelRect Drag(int handle, int pressX, int pressY, int x, int y) const {
        return DragCorner(frame, StartCornerDrag(frame, handle, pressX, pressY), x, y, geometry);
    }

    PixelRect frame{100, 100, 300, 200};
    PreviewGeometry geometry;
};

TEST_F(CornerDragTest, EdgesFollowThePointerAndStopAtTheLimits) {
    struct Case {
        const char* what;
        int handle, pressX, pressY, x, y;
        PixelRect expected;
    };
    // The dragged corner keeps its offset from the press point: pressed at (90, 92) and moved to
    // (110, 122), the top-left corner moves by (20, 30) to (120, 130). Edges stop one pixel inside
    // the printable part, here at 41, 51, 758 and 548. They also stop 54 pixels from the opposite
    // edges, for example at 300 − 54 = 246.
    const Case cases[] = {
        {"top left inward", kHandleTopLeft, 90, 92, 110, 122, {120, 130, 300, 200}},
        {"top left past the bottom right stops at 30 mm", kHandleTopLeft, 90, 92, 400, 300, {246, 146, 300, 200}},
        {"top left beyond the printable part", kHandleTopLeft, 90, 92, 0, 0, {41, 51, 300, 200}},
        {"top left exactly on the printable edge", kHandleTopLeft, 84, 84, 24, 34, {41, 51, 300, 200}},
        {"top right up and out", kHandleTopRight, 310, 90, 510, 40, {100, 51, 500, 200}},
        {"top right beyond the right", kHandleTopRight, 310, 90, 2000, 90, {100, 100, 758, 200}},
        {"bottom left", kHandleBottomLeft, 90, 205, 60, 405, {70, 100, 300, 400}},
        {"bottom right beyond the printable part", kHandleBottomRight, 305, 210, 900, 700, {100, 100, 758, 548}},
        {"bottom right past the top left", kHandleBottomRight, 305, 210, 50, 60, {100, 100, 154, 154}},
        {"bottom right on the last allowed pixel", kHandleBottomRight, 300, 200, 758, 548, {100, 100, 758, 548}},
        {"bottom right on the printable edge", kHandleBottomRight, 300, 200, 759, 549, {100, 100, 758, 548}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Drag(c.handle, c.pressX, c.pressY, c.x, c.y), c.expected);
    }
}

// Pressing anywhere in a handle's 16-pixel square and releasing at the same point must give back
// the frame unchanged. The three offsets walk the square's diagonal from its lower-left corner to
// its upper-right one.
TEST_F(CornerDragTest, NotMovingLeavesTheFrameAsItWas) {
    for (int handle : {kHandleTopLeft, kHandleTopRight, kHandleBottomLeft, kHandleBottomRight}) {
        const PixelRect square = HandleRectangle(frame, handle);
        for (int dx : {0, 7, 15})
            EXPECT_EQ(Drag(handle, square.left + dx, square.top + 15 - dx, square.left + dx, square.top + 15 - dx), frame)
                << handle;
    }
}

TEST(FrameWriteBack, UsesTheScaleAndDpi) {
    // Frames on the A3 sheet at 47.3 %, whose paper rectangle is (24, 34, 775, 565).
    struct Case {
        PixelRect frame;
        ScreenDpi dpi;
        int x, y, width, height;
    };
    // Positions and sizes round differently. A position adds half the scale (236) before dividing
    // by 473, which rounds the pixel count at 100 %. A size adds 500, half a preview pixel, so a
    // 54-pixel side becomes 54500 / 473 = 115 pixels rather than 114. Each count is then turned
    // into micrometres with the dpi of its own axis and rounded: 115 × 25400 / 96 = 30427.08 gives
    // 30427, and 115 vertical pixels at 144 dpi give 20285.
    const Case cases[] = {
        // The frame the top-left drag stopped at: x = ((236 + 222 × 1000) / 473) × 25400 / 96, rounded;
        // the 30 mm frame is 54 pixels, (54500 / 473) × 25400 / 96.
        {{246, 146, 300, 200}, kDpi, 124090, 62706, 30427, 30427},
        // 76 pixels are 160.7 at 100 %: the half scale added before the division rounds to 161.
        {{100, 146, 300, 200}, kDpi, 42598, 62706, 111919, 30427},
        {{100, 146, 300, 200}, {72, 144}, 56797, 41804, 149225, 20285},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.left << " @ " << c.dpi.x << "x" << c.dpi.y);
        LayoutSettings layout = DefaultLayout();
        WriteFrameToLayout(c.frame, {24, 34, 775, 565}, 473, c.dpi, layout);
        EXPECT_EQ(layout.pictureX, c.x);
        EXPECT_EQ(layout.pictureY, c.y);
        EXPECT_EQ(layout.pictureWidth, c.width);
        EXPECT_EQ(layout.pictureHeight, c.height);
    }
}

// For each scale and dpi, the picture on the A3 sheet in a 1000 × 800 area is turned from
// micrometres into a frame, written back, and turned into a frame again. The written-back values
// may be off by the tolerance below, and the second frame by at most one pixel on each edge.
TEST(FrameWriteBack, RoundTripsStayWithinAPixel) {
    const int scales[] = {100, 250, 347, 473, 500, 750, 1000, 2000, 4000};
    const ScreenDpi dpis[] = {{96, 96}, {120, 72}, {144, 144}};
    for (int scale : scales) {
        for (ScreenDpi dpi : dpis) {
            SCOPED_TRACE(testing::Message() << scale << " @ " << dpi.x << "x" << dpi.y);
            LayoutSettings layout = DefaultLayout();
            const PixelRect paper = PaperRectangle(layout, scale, 1000, 800, dpi);
            // One pixel of the preview (above 100 % the lengths are whole pixels of 100 %), and a
            // quarter more: a size is written back with half a preview pixel added before the
            // integer division by the scale, which the division takes back only in part.
            const double umPerPixelX = 1.25 * 25400.0 * 1000 / (dpi.x * std::min(scale, 1000));
            const double umPerPixelY = 1.25 * 25400.0 * 1000 / (dpi.y * std::min(scale, 1000));
            // 8910 and 30000 are the margin and the minimum frame side used above.
            for (int um : {8910, 30000, 123456, 279180}) {
                layout.pictureX = layout.pictureY = um;
                layout.pictureWidth = layout.pictureHeight = um;
                const PixelRect frame = FrameRectangle(layout, paper, scale, dpi);
                LayoutSettings back = layout;
                WriteFrameToLayout(frame, paper, scale, dpi, back);
                EXPECT_LE(std::abs(back.pictureX - um), umPerPixelX) << um;
                EXPECT_LE(std::abs(back.pictureY - um), umPerPixelY) << um;
                EXPECT_LE(std::abs(back.pictureWidth - um), umPerPixelX) << um;
                EXPECT_LE(std::abs(back.pictureHeight - um), umPerPixelY) << um;
                const PixelRect again = FrameRectangle(back, paper, scale, dpi);
                EXPECT_LE(std::abs(again.left - frame.left), 1);
                EXPECT_LE(std::abs(again.top - frame.top), 1);
                EXPECT_LE(std::abs(again.right - frame.right), 1);
                EXPECT_LE(std::abs(again.bottom - frame.bottom), 1);
            }
        }
    }
}

// Without Ctrl the horizontal speed is the move divided by 4 and the vertical speed the move
// divided by 2, both rounded away from zero, so 5 gives 2 horizontally and 3 vertically. For
// pictures every expected value is that panorama speed halved and rounded down: dx −9 gives −3 and
// then −2, and dx 1 gives 1 and then 0. The INT_MAX and INT_MIN case checks this rounding with no
// overflow.
TEST(ViewDrag, SpeedsAreRoundedAwayFromZeroAndSlowerForPictures) {
    struct Case {
        int dx, dy;
        bool plain;
        int horizontal, vertical;
    };
    const Case cases[] = {
        {1, 0, false, 1, 0},  {-1, 0, false, -1, 0}, {4, 0, false, 1, 0},  {5, 0, false, 2, 0},
        {-5, 0, false, -2, 0}, {0, 5, false, 0, 3},  {0, -5, false, 0, -3}, {0, 1, false, 0, 1},
        {1, 0, true, 0, 0},   {5, 0, true, 1, 0},    {-1, 0, true, -1, 0},  {-9, 0, true, -2, 0},
        {0, 5, true, 0, 1},   {0, -5, true, 0, -2},  {0, 0, false, 0, 0},
        {INT_MAX, INT_MIN, false, INT_MAX / 4 + 1, INT_MIN / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << (c.plain ? " picture" : " panorama"));
        const ViewDragSpeeds speeds = ViewDragSpeedsFor(c.dx, c.dy, false, c.plain);
        EXPECT_FALSE(speeds.zoomOnly);
        EXPECT_EQ(speeds.horizontal, c.horizontal);
        EXPECT_EQ(speeds.vertical, c.vertical);
        EXPECT_EQ(speeds.zoom, 0);
    }
}

// With Ctrl only the vertical move counts. It is divided by 64 and rounded away from zero, so 64
// gives 1 and 65 gives 2, for panoramas and pictures alike; the horizontal 40 is ignored.
TEST(ViewDrag, WithCtrlUpZoomsInAndDownZoomsOut) {
    struct Case {
        int dy, zoom;
    };
    const Case cases[] = {{1, 1}, {64, 1}, {65, 2}, {0, 0}, {-1, -1}, {-64, -1}, {-65, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        for (bool plain : {false, true}) {
            const ViewDragSpeeds speeds = ViewDragSpeedsFor(40, c.dy, true, plain);
            EXPECT_TRUE(speeds.zoomOnly);
            EXPECT_EQ(speeds.zoom, c.zoom);
            EXPECT_EQ(speeds.horizontal, 0);
            EXPECT_EQ(speeds.vertical, 0);
        }
    }
}

}  // namespace
}  // namespace snapshot
