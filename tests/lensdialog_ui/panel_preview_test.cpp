// The photograph preview edits the lens circle with the mouse and the arrow keys, straight into
// the dialog's lens record.
#include "image_preview.h"

#include "dialog_messages.h"
#include "event_pump.h"
#include "filter_view.h"
#include "lens/round_lens.h"
#include "panel_fixture.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace corvato;
using namespace panel_test;

constexpr double kUp = 1.5707963267948966;

// A 400 × 300 photograph shown at 50 %: 200 × 150 window pixels, centred in the window. The test's
// circles are centred on the photograph, so their centre lies at the window's middle (ox + 100,
// oy + 75), and photo pixels are two window pixels each.
struct PreviewAt50 {
    ShippedFolder folder;
    std::unique_ptr<LensPhotoState> state;
    ImagePreview preview;
    int ox = 0, oy = 0;  // the picture's top-left corner in the window
    QPoint centre;

    PreviewAt50(const char* lensFile, const LensPlacement& placement) {
        state = TakeIn(folder, lensFile, 400, 300, placement);
        preview.resize(420, 340);
        preview.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&preview));
        preview.SetPhoto(state.get());
        EXPECT_TRUE(preview.SetZoom(50));
        const QSize window = preview.viewport()->size();
        ox = (window.width() - 200) / 2;
        oy = (window.height() - 150) / 2;
        centre = QPoint(ox + 100, oy + 75);
    }
    QWidget* Viewport() { return preview.viewport(); }
    RoundLens& Round() { return static_cast<RoundLens&>(*state->lens); }
};

// Round lens: centre (200, 150), inner radius 40 (20 window pixels), outer 120 (60).
LensPlacement RoundPlacement() { return {200, 150, 40, 120, kUp}; }

TEST(PanelPreview, ShowsThePhotographCentredAtTheZoomInUse) {
    PreviewAt50 f("round-360.ivl", RoundPlacement());
    const PreviewPlacement& p = f.preview.Placement();
    EXPECT_EQ(p.zoom, 50);
    EXPECT_EQ(p.offsetX, f.ox);
    EXPECT_EQ(p.offsetY, f.oy);
    // Automatic fit: at most 95 % of the window in each direction.
    ASSERT_TRUE(f.preview.SetZoom(0));
    const QSize window = f.preview.viewport()->size();
    EXPECT_EQ(f.preview.Placement().zoom, std::min({window.width() * 95 / 400, window.height() * 95 / 300, 95}));
    EXPECT_FALSE(f.preview.SetZoom(1001));
    EXPECT_FALSE(f.preview.SetZoom(-1));
    // Grey around the picture, the yellow circle over it.
    ASSERT_TRUE(f.preview.SetZoom(50));
    const QImage& shown = f.preview.BackBuffer();
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(128, 128, 128));
    EXPECT_EQ(shown.pixelColor(f.centre.x() + 80, f.centre.y()), QColor(255, 255, 0));  // the horizontal line
    EXPECT_NE(shown.pixelColor(f.centre.x() + 80, f.centre.y() + 20), QColor(255, 255, 0));
}

TEST(PanelPreview, HoverShowsThePointerShapeOfThePartBeneath) {
    PreviewAt50 f("round-360.ivl", RoundPlacement());
    const struct {
        const char* what;
        int dx, dy;
        Qt::CursorShape shape;
        int part;
    } cases[] = {
        {"centre", 0, 0, Qt::SizeAllCursor, kPartCentre},
        {"horizontal line", 30, 0, Qt::SizeVerCursor, kPartHorizontalLine},
        {"vertical line", 0, 40, Qt::SizeHorCursor, kPartVerticalLine},
        {"outer circle, lower right", 42, 42, Qt::SizeFDiagCursor, kPartOuterFalling},
        {"outer circle, upper right", 42, -42, Qt::SizeBDiagCursor, kPartOuterRising},
        {"inner circle, lower right", 12, 16, Qt::SizeFDiagCursor, kPartInnerFalling},
        {"inner circle, lower left", -12, 16, Qt::SizeBDiagCursor, kPartInnerRising},
        {"north line", 0, -40, Qt::SizeAllCursor, kPartNorth},
        {"nothing", -95, -70, Qt::ArrowCursor, kPartNone},
    };
    for (const auto& c : cases) {
        Hover(f.Viewport(), f.centre + QPoint(c.dx, c.dy));
        EXPECT_EQ(f.preview.SelectedPart(), c.part) << c.what;
        EXPECT_EQ(f.Viewport()->cursor().shape(), c.shape) << c.what;
    }
}

TEST(PanelPreview, DraggingTheOuterCircleSetsItsRadiusAndKeepsTwelveWindowPixelsFromTheInner) {
    PreviewAt50 f("round-360.ivl", RoundPlacement());
    Press(f.Viewport(), f.centre + QPoint(42, 42));
    ASSERT_EQ(f.preview.SelectedPart(), kPartOuterFalling);
    // 30, 40 window pixels from the centre: 60, 80 photo pixels, radius 100.
    DragTo(f.Viewport(), f.centre + QPoint(30, 40));
    EXPECT_EQ(f.Round().nRadiusOuter, 100);
    EXPECT_TRUE(f.preview.CircleModified());
    // Onto the inner circle: held 2 · 600 / 50 = 24 photo pixels (12 window pixels) outside it.
    DragTo(f.Viewport(), f.centre + QPoint(12, 16));
    EXPECT_EQ(f.Round().nRadiusOuter, 40 + 24);
    // Past the photograph's half diagonal (250).
    DragTo(f.Viewport(), f.centre + QPoint(150, 150));
    EXPECT_EQ(f.Round().nRadiusOuter, 250);
    Release(f.Viewport(), f.centre + QPoint(150, 150));
    EXPECT_FALSE(f.preview.CircleModified());
    EXPECT_EQ(f.Round().nRadiusInner, 40);
    EXPECT_EQ(f.Round().ptCenter.x, 200);
}

TEST(PanelPreview, DraggingTheInnerCircleStopsTwelveWindowPixelsInsideTheOuter) {
    PreviewAt50 f("round-360.ivl", RoundPlacement());
    Press(f.Viewport(), f.centre + QPoint(12, 16));
    ASSERT_EQ(f.preview.SelectedPart(), kPartInnerFalling);
    DragTo(f.Viewport(), f.centre + QPoint(90, 120));
    EXPECT_EQ(f.Round().nRadiusInner, 120 - 24);
    DragTo(f.Viewport(), f.centre + QPoint(3, 4));  // radius 10: held at 24
    EXPECT_EQ(f.Round().nRadiusInner, 24);
    Release(f.Viewport(), f.centre + QPoint(3, 4));
    EXPECT_EQ(f.Round().nRadiusOuter, 120);
}

TEST(PanelPreview, DraggingTheCentreKeepsItOffThePhotographsEdge) {
    PreviewAt50 f("round-360.ivl", RoundPlacement());
    Press(f.Viewport(), f.centre);
    ASSERT_EQ(f.preview.SelectedPart(), kPartCentre);
    // 20 window pixels right and 10 up: 40 and 20 photo pixels.
    DragTo(f.Viewport(), f.centre + QPoint(20, -10));
    EXPECT_EQ(f.Round().ptCenter.x, 240);
    EXPECT_EQ(f.Round().ptCenter.y, 170);
    // Far off to the bottom left, then the top right: held 600 / 50 = 12 photo pixels inside.
    DragTo(f.Viewport(), QPoint(f.ox - 50, f.oy + 500));
    EXPECT_EQ(f.Round().ptCenter.x, 12);
    EXPECT_EQ(f.Round().ptCenter.y, 12);
    DragTo(f.Viewport(), QPoint(f.ox + 400, f.oy - 300));
    EXPECT_EQ(f.Round().ptCenter.x, 400 - 12);
    EXPECT_EQ(f.Round().ptCenter.y, 300 - 12);
    Release(f.Viewport(), QPoint(f.ox + 400, f.oy - 300));
    // The north line: straight to the right of the centre is north 0.
    const QPoint moved(f.ox + 194, f.oy + 6);  // (388, 288) in photo pixels
    Hover(f.Viewport(), moved + QPoint(0, -40));
    ASSERT_EQ(f.preview.SelectedPart(), kPartNorth);
    Press(f.Viewport(), moved + QPoint(0, -40));
    DragTo(f.Viewport(), moved + QPoint(-30, 0));
    EXPECT_NEAR(f.Round().dAngleNorthDirection, 3.141592653589793, 1e-9);
    DragTo(f.Viewport(), moved + QPoint(0, 30));
    EXPECT_NEAR(f.Round().dAngleNorthDirection, 3 * kUp, 1e-9);  // below: 3π/2, not −π/2
    Release(f.Viewport(), moved + QPoint(0, 30));
}

TEST(PanelPreview, DraggingBesideTheCircleScrollsALargerPicture) {
    PreviewAt50 f("round-360.ivl", RoundPlacement());
    ASSERT_TRUE(f.preview.SetZoom(400));  // 1600 × 1200 window pixels
    const QSize window = f.preview.viewport()->size();
    const PreviewPlacement& p = f.preview.Placement();
    EXPECT_EQ(p.scrollX, 800 - window.width() / 2);
    EXPECT_EQ(p.scrollY, 600 - window.height() / 2);
    EXPECT_EQ(f.preview.horizontalScrollBar()->maximum(), 1600 - window.width());
    // The picture's middle is the window's; inner circle 160, outer 480 window pixels.
    const QPoint start(window.width() / 2 + 60, window.height() / 2 + 80);
    Press(f.Viewport(), start);
    ASSERT_EQ(f.preview.SelectedPart(), kPartNone);
    DragTo(f.Viewport(), start - QPoint(30, 20));
    Release(f.Viewport(), start - QPoint(30, 20));
    EXPECT_EQ(f.preview.Placement().scrollX, 800 - window.width() / 2 + 30);
    EXPECT_EQ(f.preview.Placement().scrollY, 600 - window.height() / 2 + 20);
    EXPECT_EQ(f.Round().ptCenter.x, 200);
    EXPECT_EQ(f.preview.horizontalScrollBar()->singleStep(), 16);
}

TEST(PanelPreview, ArrowKeysMoveTheSelectedPartAndThePauseEndsTheEdit) {
    PreviewAt50 f("round-360.ivl", RoundPlacement());
    f.preview.setFocus();
    struct Case {
        const char* what;
        QPoint at;
        Qt::Key key;
        int centreX, centreY, inner, outer;
        double north;
    };
    // One step is 100 / 50 = 2 photo pixels; each case starts from the previous one's circle.
    const Case cases[] = {
        {"centre right", {0, 0}, Qt::Key_Right, 202, 150, 40, 120, kUp},
        {"centre up: rows count upward", {0, 0}, Qt::Key_Up, 202, 152, 40, 120, kUp},
        {"vertical line ignores up", {0, 40}, Qt::Key_Up, 202, 152, 40, 120, kUp},
        {"vertical line left", {0, 40}, Qt::Key_Left, 200, 152, 40, 120, kUp},
        {"horizontal line down", {30, 0}, Qt::Key_Down, 200, 150, 40, 120, kUp},
        {"outer circle: left shrinks", {42, 42}, Qt::Key_Left, 200, 150, 40, 118, kUp},
        {"outer circle: up grows", {42, 42}, Qt::Key_Up, 200, 150, 40, 120, kUp},
        {"inner circle: down shrinks", {12, 16}, Qt::Key_Down, 200, 150, 38, 120, kUp},
        {"north: right turns one degree clockwise", {0, -40}, Qt::Key_Right, 200, 150, 38, 120,
         kUp - 0.017453292519943295},
    };
    for (const Case& c : cases) {
        Hover(f.Viewport(), f.centre + c.at);
        QTest::keyClick(&f.preview, c.key);
        EXPECT_EQ(f.Round().ptCenter.x, c.centreX) << c.what;
        EXPECT_EQ(f.Round().ptCenter.y, c.centreY) << c.what;
        EXPECT_EQ(f.Round().nRadiusInner, c.inner) << c.what;
        EXPECT_EQ(f.Round().nRadiusOuter, c.outer) << c.what;
        EXPECT_NEAR(f.Round().dAngleNorthDirection, c.north, 1e-12) << c.what;
    }
    // The edit stays open while keys follow one another, and ends 500 ms after the last one.
    EXPECT_TRUE(f.preview.CircleModified());
    PumpFor(250);
    EXPECT_TRUE(f.preview.CircleModified());
    EXPECT_TRUE(PumpUntil([&] { return !f.preview.CircleModified(); }, 2000));
}

TEST(PanelPreview, ArrowKeysReachThePreviewThroughTheDialogsShortcutHandling) {
    PreviewAt50 f("round-360.ivl", RoundPlacement());
    f.preview.setFocus();
    Hover(f.Viewport(), f.centre);
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Left, Qt::NoModifier);
    shortcut.ignore();
    QApplication::sendEvent(&f.preview, &shortcut);
    EXPECT_TRUE(shortcut.isAccepted());
}

TEST(PanelPreview, TurnedFisheyeIsEditedOnTheTurnedCircleAndStoredUnturned) {
    // Fisheye, centre (200, 150), radius 100: inside the photograph.
    PreviewAt50 f("fisheye-180.ivl", LensPlacement{200, 150, 0, 100, kUp});
    ASSERT_FALSE(f.state->circleExceedsPhoto);
    // A quarter turn clockwise: the photograph shows 300 × 400, and the centre lies at (150, 199).
    f.preview.SetRotation(-kUp);
    f.preview.RefreshFilterPreview();
    const PreviewPlacement& p = f.preview.Placement();
    ASSERT_EQ(p.photoWidth, 300);
    ASSERT_EQ(p.photoHeight, 400);
    const QPoint shownCentre(p.offsetX + 75, p.offsetY + (400 - 199) / 2);
    Hover(f.Viewport(), shownCentre);
    ASSERT_EQ(f.preview.SelectedPart(), kPartCentre);
    Press(f.Viewport(), shownCentre);
    // To (100, 300) of the turned picture, which is photo point (399 − 300, 100).
    DragTo(f.Viewport(), QPoint(p.offsetX + 50, p.offsetY + 50));
    EXPECT_EQ(f.state->lens->ptCenter.x, 99);
    EXPECT_EQ(f.state->lens->ptCenter.y, 100);
    EXPECT_TRUE(f.state->circleExceedsPhoto);  // 99 from the left edge, radius 100
    Release(f.Viewport(), QPoint(p.offsetX + 50, p.offsetY + 50));
    EXPECT_EQ(f.state->lens->nRadiusOuter, 100);
}

TEST(PanelPreview, ShowsTheFilteredViewPictureButComparesTheUnfilteredOne) {
    PreviewAt50 f("fisheye-180.ivl", LensPlacement{200, 150, 0, 100, kUp});
    const QPoint inside = f.centre + QPoint(30, 20);  // inside the circle, off its lines
    const QColor unfiltered = f.preview.BackBuffer().pixelColor(inside);
    f.preview.SetFilterProfile(5);
    f.preview.RefreshFilterPreview();
    EXPECT_NE(f.preview.BackBuffer().pixelColor(inside), unfiltered);
    const Ref<Bitmap24> plain = f.preview.ComparisonPicture();
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->Width(), 400);
    ASSERT_EQ(plain->Height(), 300);
    // Unfiltered: the photograph's own pixels (it is smaller than the view picture's side).
    EXPECT_EQ(std::memcmp(plain->GetBits(), f.state->unfiltered->GetBits(), plain->Stride() * 300), 0);
    f.preview.SetRotation(-kUp);
    const Ref<Bitmap24> turned = f.preview.ComparisonPicture();
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->Width(), 300);
    EXPECT_EQ(turned->Height(), 400);
    // The measurement was made on the disc of the view picture.
    const FilterParams expected = MeasureOnViewPicture(*plain, *f.state);
    EXPECT_EQ(f.preview.ViewFilterParams().blackPoint, expected.blackPoint);
    EXPECT_EQ(f.preview.ViewFilterParams().whiteMargin, expected.whiteMargin);
}

}  // namespace
