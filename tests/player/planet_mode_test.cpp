// The player's little-planet mode: switched by the P key and by its button, turned by dragging,
// zoomed by the wheel and the + and − keys, and said by the information panel.
#include "player_fixture.h"

#include "button_strip.h"
#include "info_panel.h"
#include "player_strings.h"
#include "view_motion.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

void SendKey(QWidget* window, int key, bool press) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

void TapKey(QWidget* window, int key) {
    SendKey(window, key, true);
    SendKey(window, key, false);
}

void SendMouse(QWidget* window, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(window->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

void SendWheel(QWidget* window, QPoint at, int notches) {
    QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window, &event);
}

QPoint PlanetButton(int width) { return {width - 96 + 2 * 32 + 16, 3 * 32 + 16}; }

}  // namespace

class PlanetModeTest : public PlayerTest {
protected:
    // The green channel at the middle of the newest frame: the test panorama's rows run from green 0
    // at the nadir to 255 at the zenith, so the nadir in the middle means a dark green there.
    int MiddleGreen() {
        QImage frame;
        bool hasView = false;
        if (!PumpUntil([&] { return impl_->TryCopyFrame(frame, hasView) && hasView && !frame.isNull(); })) return -1;
        return qGreen(frame.pixel(frame.width() / 2, frame.height() / 2));
    }
    bool WaitForMode(bool planet) {
        return PumpUntil([&] { return impl_->PlanetShownForTesting() == planet; }) && (PumpFor(80), true);
    }
};

TEST_F(PlanetModeTest, ThePKeyAndTheButtonSwitchTheMode) {
    ShowPanorama();
    ASSERT_FALSE(impl_->PlanetShownForTesting());
    EXPECT_NEAR(MiddleGreen(), 127, 8) << "the perspective view looks at the horizon";

    TapKey(Window(), Qt::Key_P);
    ASSERT_TRUE(WaitForMode(true));
    EXPECT_LT(MiddleGreen(), 8) << "the planet shows the nadir in the middle";
    // The planet starts looking where the view looked: its azimuth at the top.
    EXPECT_NEAR(player_->GetVerticalAngle(), 0, 1e-12);

    TapKey(Window(), Qt::Key_P);
    ASSERT_TRUE(WaitForMode(false));
    EXPECT_NEAR(MiddleGreen(), 127, 8);

    // The button acts when released on itself, and only then.
    const QPoint button = PlanetButton(kWidth);
    SendMouse(Window(), QEvent::MouseButtonPress, button, Qt::LeftButton);
    SendMouse(Window(), QEvent::MouseMove, QPoint(100, 100), Qt::LeftButton);
    SendMouse(Window(), QEvent::MouseButtonRelease, QPoint(100, 100), Qt::NoButton);
    PumpFor(150);
    EXPECT_FALSE(impl_->PlanetShownForTesting()) << "released away from the button";
    SendMouse(Window(), QEvent::MouseButtonPress, button, Qt::LeftButton);
    SendMouse(Window(), QEvent::MouseButtonRelease, button, Qt::NoButton);
    ASSERT_TRUE(WaitForMode(true));
    EXPECT_LT(MiddleGreen(), 8);
}

TEST_F(PlanetModeTest, DraggingTurnsAndTheWheelAndKeysZoomFurtherOutThanTheView) {
    ShowPanorama();
    TapKey(Window(), Qt::Key_P);
    ASSERT_TRUE(WaitForMode(true));
    const double firstZoom = player_->GetZoomRatio();
    EXPECT_NEAR(firstZoom, kFirstZoom, 1e-12) << "the planet's first zoom is on the view's scale";

    // A drag to the right turns the planet as it turns the view: the azimuth falls.
    const double azimuth = player_->GetHorizontalAngle();
    SendMouse(Window(), QEvent::MouseButtonPress, QPoint(150, 150), Qt::LeftButton);
    SendMouse(Window(), QEvent::MouseMove, QPoint(190, 150), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return std::fabs(std::remainder(player_->GetHorizontalAngle() - azimuth, 2 * M_PI)) > 0.05; }));
    SendMouse(Window(), QEvent::MouseButtonRelease, QPoint(190, 150), Qt::NoButton);
    EXPECT_LT(std::remainder(player_->GetHorizontalAngle() - azimuth, 2 * M_PI), 0);
    EXPECT_EQ(player_->GetVerticalAngle(), 0);

    // Eight notches out: a quarter of the zoom, wider than the perspective view may ever go.
    SendWheel(Window(), QPoint(150, 150), -8);
    ASSERT_TRUE(PumpUntil([&] { return player_->GetZoomRatio() < firstZoom * 0.3; }));
    EXPECT_NEAR(player_->GetZoomRatio(), firstZoom / 4, 1e-9);
    EXPECT_LT(player_->GetZoomRatio(), std::tan(M_PI / 8) / std::tan(kWidestFieldOfView / 2));

    // + held zooms in.
    const double before = player_->GetZoomRatio();
    SendKey(Window(), Qt::Key_Plus, true);
    ASSERT_TRUE(PumpUntil([&] { return player_->GetZoomRatio() > before * 1.2; }));
    SendKey(Window(), Qt::Key_Plus, false);

    // An exact azimuth turns the planet, and a new window size keeps it.
    player_->SetHorizontalAngle(1.0);
    ASSERT_TRUE(PumpUntil([&] { return player_->GetHorizontalAngle() == 1.0; }));
    const double zoom = player_->GetZoomRatio();
    player_->Move(0, 0, kWidth + 60, kHeight - 20);
    QImage frame;
    bool hasView = false;
    ASSERT_TRUE(PumpUntil([&] {
        return impl_->TryCopyFrame(frame, hasView) && frame.width() == kWidth + 60 - kStripWidth;
    }));
    PumpFor(80);
    EXPECT_TRUE(impl_->PlanetShownForTesting());
    EXPECT_EQ(player_->GetHorizontalAngle(), 1.0);
    EXPECT_EQ(player_->GetZoomRatio(), zoom);

    // Back in the perspective view, the view's own zoom and limits are as they were.
    TapKey(Window(), Qt::Key_P);
    ASSERT_TRUE(WaitForMode(false));
    EXPECT_NEAR(player_->GetZoomRatio(), firstZoom, 1e-12);
}

TEST(PlanetInfoText, SaysTheModeTheTopAzimuthAndTheZoom) {
    InfoValues values;
    values.planet = true;
    values.azimuth = M_PI / 2;
    values.planetZoom = 0.75;
    values.qualityName = "標準";
    values.rate = 30;
    const QString text = FormatInfoText(PlayerStrings().Text(player_string::kPlanetInfoFormat), values);
    EXPECT_TRUE(text.contains("小さな惑星")) << text.toStdString();
    EXPECT_TRUE(text.contains("  90.00°")) << text.toStdString();
    EXPECT_TRUE(text.contains("0.750")) << text.toStdString();
    EXPECT_TRUE(text.contains("標準 (30fps)")) << text.toStdString();
    EXPECT_FALSE(text.contains("%s")) << text.toStdString();
    // Five lines fit the panel's text rectangle.
    EXPECT_LE(text.count('\n'), 4);
}
