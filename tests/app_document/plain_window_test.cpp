/*
 * Checks the window cut from a 400 × 300 plain picture. Magnification is clamped to between 1 and
 * 20 and keeps the old window's centre, and it reads back as the smaller of the two size ratios.
 * Panning stops at the picture's edges, and refitting takes a target's aspect while staying inside
 * the picture.
 */
#include "plain_window.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSourceWidth = 400;
constexpr int kSourceHeight = 300;

TEST(PlainWindow, MagnificationIsClampedAndKeepsTheCentre) {
    struct Case {
        double asked;
        double used;
        PlainWindow after;
    };
    // From the whole 400 × 300 picture.
    const Case cases[] = {
        {25, 20, {20, 15, 190, 143}},
        {0.5, 1, {400, 300, 0, 0}},
        {2, 2, {200, 150, 100, 75}},
        {20, 20, {20, 15, 190, 143}},
        {1, 1, {400, 300, 0, 0}},
    };
    // Asking 25 gives 20, so the window is 400/20 × 300/20 = 20 × 15 about the centre (200, 150).
    // That puts x at 200 − 10 = 190 and y at 150 − 7.5, rounded to 143.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        PlainWindow w{kSourceWidth, kSourceHeight, 0, 0};
        EXPECT_EQ(SetPlainWindowMagnification(w, c.asked, kSourceWidth, kSourceHeight), c.used);
        EXPECT_EQ(w.width, c.after.width);
        EXPECT_EQ(w.height, c.after.height);
        EXPECT_EQ(w.x, c.after.x);
        EXPECT_EQ(w.y, c.after.y);
        EXPECT_DOUBLE_EQ(GetPlainWindowMagnification(w, kSourceWidth, kSourceHeight), c.used);
    }
}

TEST(PlainWindow, MagnificationNearAnEdgeStaysInsideThePicture) {
    // Doubling about the centre (350, 262.5) would put x at 250 and the bottom edge past 300, so
    // the 200 × 150 window is pushed back to end on the right and bottom edges.
    PlainWindow w{100, 75, 300, 225};  // the bottom right quarter of a quarter
    SetPlainWindowMagnification(w, 2, kSourceWidth, kSourceHeight);
    EXPECT_EQ(w.width, 200);
    EXPECT_EQ(w.height, 150);
    EXPECT_EQ(w.x, 200);
    EXPECT_EQ(w.y, 150);
}

TEST(PlainWindow, MagnificationIsTheSmallerRatio) {
    // A window wider than the picture's aspect: the height ratio is the smaller.
    EXPECT_DOUBLE_EQ(GetPlainWindowMagnification({200, 100, 0, 0}, kSourceWidth, kSourceHeight), 2.0);
    // 400/100 = 4 and 300/100 = 3, so the answer is 3; a zero width is expected to give 0.
    EXPECT_DOUBLE_EQ(GetPlainWindowMagnification({100, 100, 0, 0}, kSourceWidth, kSourceHeight), 3.0);
    EXPECT_EQ(GetPlainWindowMagnification({0, 100, 0, 0}, kSourceWidth, kSourceHeight), 0.0);
}

TEST(PlainWindow, PanningStopsAtTheEdges) {
    struct Case {
        int x;
        int dx;
        int expected;
    };
    const Case cases[] = {{50, 10, 60}, {50, -70, 0}, {50, 500, 300}, {290, 10, 300}, {0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        // A 100-wide window may start anywhere from 0 to 300. ScrollPlainWindow is given the same
        // 400 as its limit, so y is bounded the same way as x.
        PlainWindow w{100, 100, c.x, c.x};
        PanPlainWindow(w, c.dx, kSourceWidth);
        EXPECT_EQ(w.x, c.expected);
        ScrollPlainWindow(w, c.dx, kSourceWidth);
        EXPECT_EQ(w.y, c.expected);
    }
}

TEST(PlainWindow, FittingTakesTheTargetsAspect) {
    struct Case {
        const char* name;
        PlainWindow before;
        int tw, th;
        PlainWindow after;
    };
    // The centre stays put where it can. In "wider" the height becomes 200 × 150/400 = 75 and y =
    // 150 − 37.5, rounded to 113. In "all rows" the 1:2 target needs only 150 columns for 300
    // rows, centred on x 200 at 125.
    const Case cases[] = {
        // Wider target: fewer rows, centred.
        {"wider", {200, 150, 100, 75}, 400, 150, {200, 75, 100, 113}},
        // Taller target, still within the picture's rows.
        {"taller", {200, 100, 100, 100}, 200, 200, {200, 200, 100, 50}},
        // Taller target near the bottom: kept inside.
        {"taller at bottom", {200, 100, 100, 200}, 200, 200, {200, 200, 100, 100}},
        // Taller than the whole picture can give: all rows, narrower window.
        {"all rows", {400, 300, 0, 0}, 100, 200, {150, 300, 125, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainWindow w = c.before;
        ASSERT_TRUE(FitPlainWindow(w, c.tw, c.th, kSourceWidth, kSourceHeight));
        EXPECT_EQ(w.width, c.after.width);
        EXPECT_EQ(w.height, c.after.height);
        EXPECT_EQ(w.x, c.after.x);
        EXPECT_EQ(w.y, c.after.y);
    }
}

}  // namespace
