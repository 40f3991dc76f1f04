// Looking around with the wheel and the keyboard, and full screen, as a person does it.
#include "viewer_fixture.h"

#include <QMenuBar>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// Sends the event straight to the widget, with no buttons or modifiers and no scroll phase. 120
// units of vertical angle delta make one notch, so 3 notches become 360.
void Wheel(QWidget* widget, QPoint at, int notches) {
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST_F(ViewerTest, TheWheelZoomsByNotchesAndStopsWhereTheZoomOutButtonStops) {
    OpenAndWait(SavedPicture("sphere.png", MarkedSphere()));
    QWidget* player = Player().GetWindow();
    const QPoint middle(ViewSize().width() / 2, ViewSize().height() / 2);
    const double first = Player().GetZoomRatio();
    // Notches faster than frames add up.
    Wheel(player, middle, 1);
    // Both events arrive before any frame is drawn. The expected first·2^0.75 for 3 notches means
    // each notch counts as 2^(1/4), about 1.19, and that the notches add up rather than replace
    // each other.
    Wheel(player, middle, 2);
    ASSERT_TRUE(PumpUntil([&] { return Player().GetZoomRatio() != first; }));
    EXPECT_NEAR(Player().GetZoomRatio(), first * std::pow(2.0, 0.75), 1e-9);
    // Out as far as it goes: 120° across.
    Wheel(player, middle, -40);
    ASSERT_TRUE(PumpUntil([&] { return Player().GetZoomRatio() < first; }));
    // The limit is tan(π/8) over the tangent of half the widest field (60°, π/3): 0.4142 / 1.7321
    // ≈ 0.239.
    EXPECT_NEAR(Player().GetZoomRatio(), std::tan(kPi / 8) / std::tan(kPi / 3), 1e-9);
    // Over the button strip the wheel does nothing.
    const double widest = Player().GetZoomRatio();
    // The point lies 40 pixels in from the right edge and 40 down, inside the 96-pixel button
    // strip that the fixture leaves out of the view area.
    Wheel(player, QPoint(player->width() - 40, 40), 3);
    PumpFor(150);
    // The comparison is exact, because a wheel over the strip must not change the zoom at all.
    EXPECT_EQ(Player().GetZoomRatio(), widest);
}

// Gives the signed azimuth change folded into (-π, π], so a turn across the 0/2π seam counts as
// small. From 6.2 to 0.1: fmod gives -6.1, which is ≤ -π, so adding 2π gives ≈ 0.183.
double ShortestTurn(double from, double to) {
    double d = std::fmod(to - from, 2 * kPi);
    if (d > kPi) d -= 2 * kPi;
    if (d <= -kPi) d += 2 * kPi;
    return d;
}

TEST_F(ViewerTest, KeysTurnAndZoomWhileHeldAndHomeReturnsToTheFirstView) {
    OpenAndWait(SavedPicture("sphere.png", MarkedSphere()));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, Player().GetWindow());  // the keys reach the player without a click first
    const double firstZoom = Player().GetZoomRatio();
    struct Case { Qt::Key key; int value; int sign; };  // value 0 azimuth, 1 elevation, 2 zoom
    const Case cases[] = {{Qt::Key_Left, 0, 1}, {Qt::Key_Right, 0, -1}, {Qt::Key_Up, 1, 1},
                          {Qt::Key_Down, 1, -1}, {Qt::Key_Plus, 2, 1}, {Qt::Key_Minus, 2, -1}};
    const auto value = [this](int which) {
        // Zoom is measured as a logarithm, so its change is relative and can be held to the same
        // 0.02 threshold as the angles in radians.
        return which == 0 ? Player().GetHorizontalAngle() : which == 1 ? Player().GetVerticalAngle() : std::log(Player().GetZoomRatio());
    };
    const auto moved = [](int which, double from, double to) { return which == 0 ? ShortestTurn(from, to) : to - from; };
    for (const Case& c : cases) {
        const double before = value(c.value);
        QTest::keyPress(focus, c.key);
        PumpFor(250);
        // A held key's repeats (a release and a press each) do not stop it.
        QKeyEvent repeatRelease(QEvent::KeyRelease, c.key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(focus, &repeatRelease);
        QKeyEvent repeatPress(QEvent::KeyPress, c.key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(focus, &repeatPress);
        const double during = value(c.value);
        PumpFor(250);
        const double held = value(c.value);
        QTest::keyRelease(focus, c.key);
        // 100 ms is allowed for the motion to stop after the real release. Nothing may change in
        // the 200 ms after that, checked by exact equality.
        PumpFor(100);
        const double released = value(c.value);
        PumpFor(200);
        // The sign turns each expectation into "moved the right way by more than 0.02" for
        // left/right, up/down and +/- alike.
        EXPECT_GT(c.sign * moved(c.value, before, during), 0.02) << c.key;
        EXPECT_GT(c.sign * moved(c.value, during, held), 0.02) << "kept on through the repeats: " << c.key;
        EXPECT_EQ(value(c.value), released) << "stopped when let go: " << c.key;
    }
    QTest::keyClick(focus, Qt::Key_Home);
    // The check waits rather than reads once, because the return to the first view may take
    // frames. It still requires exact zeros and exactly the first zoom.
    EXPECT_TRUE(PumpUntil([&] {
        return Player().GetHorizontalAngle() == 0 && Player().GetVerticalAngle() == 0 &&
               Player().GetZoomRatio() == firstZoom;
    }));
}

TEST_F(ViewerTest, F11OrFSwitchesFullScreenAndEscLeavesIt) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // Both F11 and F must enter full screen, hide the menu bar and check the action, and Esc must
    // undo all of it.
    for (Qt::Key key : {Qt::Key_F11, Qt::Key_F}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_TRUE(PumpUntil([&] { return window_->isFullScreen(); })) << key;
        EXPECT_FALSE(window_->menuBar()->isVisible());
        EXPECT_TRUE(window_->Actions().fullScreen->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(PumpUntil([&] { return !window_->isFullScreen(); })) << key;
        EXPECT_TRUE(window_->menuBar()->isVisible());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
    ASSERT_TRUE(PumpUntil([&] { return window_->isFullScreen(); }));
    // F11 pressed while in full screen leaves it, so the key toggles rather than only entering.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
    EXPECT_TRUE(PumpUntil([&] { return !window_->isFullScreen(); }));
}

}  // namespace
