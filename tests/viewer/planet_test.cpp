// The little planet in the viewer: P switches it on and off, and it looks where the view looked.
#include "viewer_fixture.h"

TEST_F(ViewerTest, PSwitchesToTheLittlePlanetLookingWhereTheViewLookedAndBack) {
    OpenAndWait(SavedPicture("sphere.png", MarkedSphere()));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, Player().GetWindow());
    const QSize view = ViewSize();
    const QPoint middle(view.width() / 2, view.height() / 2);
    // Halfway from the middle to the top, to the left and to the right of the view.
    const QPoint above(middle.x(), middle.y() / 2), left(middle.x() / 2, middle.y()), right(middle.x() * 3 / 2, middle.y());
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);

    // The first view looks forward at the red mark; 90° across, the green and blue marks are out of
    // sight.
    PumpFor(150);
    QImage shown = Shown();
    EXPECT_TRUE(Near(shown.pixel(middle), red));
    EXPECT_FALSE(Near(shown.pixel(left), green));

    // The planet puts the forward direction at the top and what lies to the left of it on the left.
    QTest::keyClick(focus, Qt::Key_P);
    ASSERT_TRUE(PumpUntil([&] { return Near(Shown().pixel(left), green); }));
    PumpFor(100);
    shown = Shown();
    EXPECT_TRUE(Near(shown.pixel(above), red));
    EXPECT_TRUE(Near(shown.pixel(left), green));
    EXPECT_TRUE(Near(shown.pixel(right), blue));
    EXPECT_EQ(Player().GetVerticalAngle(), 0);

    QTest::keyClick(focus, Qt::Key_P);
    ASSERT_TRUE(PumpUntil([&] { return !Near(Shown().pixel(left), green); }));
    PumpFor(100);
    EXPECT_TRUE(Near(Shown().pixel(middle), red));
}
