/*
 * Drives the player window with synthetic mouse and drop events and checks what the button strip,
 * drags and file drops do. `Mouse` delivers each event synchronously to the window, and
 * `ButtonCentre` turns a strip cell into window coordinates. The effects are read through the
 * fixture's test hooks, the player's getters or the parent's notice counts, after pumping the
 * event loop so the worker's frames can apply requests. Some cases run in sequence on purpose, so
 * each starts from the state the previous one left.
 */
#include "player_fixture.h"

#include "player_strings.h"
#include "view_motion.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cmath>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// Mouse input delivered straight to the player window.
class Mouse {
public:
    // QApplication::sendEvent delivers at once, so the window has handled each event by the time
    // Press, Move or Release returns.
    explicit Mouse(QWidget* window) : window_(window) {}
    void Press(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, keys);
    }
    void Move(QPoint at, bool held = true) {
        Send(QEvent::MouseMove, at, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    }
    void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier); }

private:
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
        // The global position is derived from the window's own mapping, so both coordinates name
        // the same point.
        QMouseEvent event(type, QPointF(at), QPointF(window_->mapToGlobal(at)), button, buttons, keys);
        QApplication::sendEvent(window_, &event);
    }
    QWidget* window_;
};

// The strip is 96 pixels wide at the window's right edge with 32-pixel cells. With a width of 500,
// row 4 and column 2 give (484, 144).
QPoint ButtonCentre(int width, int row, int column) { return {width - 96 + column * 32 + 16, row * 32 + 16}; }

}  // namespace

TEST_F(PlayerTest, QualityButtonsActOnlyWhenReleasedOnThemselves) {
    // While inactive the worker takes no requests, so what the buttons asked for stays visible.
    player_->SetActive(false);
    PumpFor(50);
    struct Case {
        int column;
        bool releaseOnButton;
        bool interpolation;
        int sharpRequest;
        int nameString;
    };
    // The cases run in order and each checks the state the earlier ones left. Column 0 selects
    // fast with no interpolation, column 2 sharp, and column 1 standard. A press that ends away
    // from its button changes nothing.
    const Case cases[] = {
        {0, false, true, 0, player_string::kQualityStandard},
        {2, false, true, 0, player_string::kQualityStandard},
        {0, true, false, 1, player_string::kQualityFast},
        {2, true, true, 2, player_string::kQualitySharp},
        {1, false, true, 2, player_string::kQualitySharp},  // moving off the standard button: nothing
        {1, true, true, 1, player_string::kQualityStandard},
    };
    Mouse mouse(Window());
    for (const Case& c : cases) {
        const QPoint button = ButtonCentre(kWidth, 4, c.column);
        mouse.Press(button);
        const QPoint away(100, 100);
        if (!c.releaseOnButton) mouse.Move(away);
        mouse.Release(c.releaseOnButton ? button : away);
        PumpFor(20);
        bool interpolation = false;
        // -1 is not a value any case expects, so it exposes a hook that leaves the request
        // unwritten.
        int sharpRequest = -1;
        QString name;
        impl_->QualityForTesting(interpolation, sharpRequest, name);
        EXPECT_EQ(interpolation, c.interpolation) << "column " << c.column;
        EXPECT_EQ(sharpRequest, c.sharpRequest) << "column " << c.column;
        EXPECT_EQ(name, PlayerStrings().Text(c.nameString)) << "column " << c.column;
    }
}

TEST_F(PlayerTest, TheInfoButtonTogglesThePanelOnReleaseOnItself) {
    Mouse mouse(Window());
    const QPoint info = ButtonCentre(kWidth, 5, 2);
    ASSERT_TRUE(impl_->InfoShownForTesting());
    mouse.Press(info);
    // A press on the info button and a release on another button must not toggle the panel.
    mouse.Release(ButtonCentre(kWidth, 5, 1));  // released on the pause button
    PumpFor(20);
    EXPECT_TRUE(impl_->InfoShownForTesting());
    mouse.Press(info);
    mouse.Release(info);
    PumpFor(20);
    EXPECT_FALSE(impl_->InfoShownForTesting());
}

TEST_F(PlayerTest, PlayAndPauseNotifyTheParentOnPress) {
    Mouse mouse(Window());
    // The play notice is counted before any release, so the press alone sends it.
    mouse.Press(ButtonCentre(kWidth, 5, 0));
    PumpFor(20);
    EXPECT_EQ(parent_->Count(Player::kNotifyPlay), 1u);
    mouse.Release(ButtonCentre(kWidth, 5, 0));
    mouse.Press(ButtonCentre(kWidth, 5, 1));
    mouse.Release(ButtonCentre(kWidth, 5, 1));
    PumpFor(20);
    EXPECT_EQ(parent_->Count(Player::kNotifyPause), 1u);
    // Play still counts 1, so neither releasing play nor pressing pause sent another play notice.
    EXPECT_EQ(parent_->Count(Player::kNotifyPlay), 1u);
}

TEST_F(PlayerTest, AHeldTurningButtonTurnsUntilReleasedOrLeft) {
    ShowPanorama();
    Mouse mouse(Window());
    const QPoint left = ButtonCentre(kWidth, 2, 0);
    mouse.Press(left);
    // Row 2, column 0 raises the azimuth while held.
    ASSERT_TRUE(PumpUntil([&] { return player_->GetHorizontalAngle() > 0.05; }));
    // Leaving the button ends its turn.
    mouse.Move(QPoint(50, 50));
    // The first pump lets any frame already under way finish before the angle is read. The second
    // pump shows that no more turning follows.
    PumpFor(100);
    const double stopped = player_->GetHorizontalAngle();
    PumpFor(150);
    EXPECT_EQ(player_->GetHorizontalAngle(), stopped);
    mouse.Release(QPoint(50, 50));

    // Down: the elevation falls while held.
    const QPoint down = ButtonCentre(kWidth, 3, 1);
    mouse.Press(down);
    ASSERT_TRUE(PumpUntil([&] { return player_->GetVerticalAngle() < -0.05; }));
    mouse.Release(down);
    PumpFor(100);
    const double elevation = player_->GetVerticalAngle();
    PumpFor(100);
    EXPECT_EQ(player_->GetVerticalAngle(), elevation);
}

TEST_F(PlayerTest, DraggingTurnsCtrlDraggingZoomsAndShiftFreesTheView) {
    ShowPanorama();
    Mouse mouse(Window());
    // A drag to the right turns to the right: the azimuth falls (it wraps below 2π).
    mouse.Press(QPoint(150, 150));
    mouse.Move(QPoint(170, 150));
    // A 20-pixel drag to the right sends the azimuth down through the wrap, so it ends above 3.0
    // rather than just below the start.
    ASSERT_TRUE(PumpUntil([&] { return player_->GetHorizontalAngle() > 3.0; }));
    mouse.Release(QPoint(170, 150));
    PumpFor(100);
    const double azimuth = player_->GetHorizontalAngle();
    PumpFor(100);
    EXPECT_EQ(player_->GetHorizontalAngle(), azimuth);

    const double zoom = player_->GetZoomRatio();
    // Ctrl held at the press makes a 50-pixel upward drag zoom in instead of turning.
    mouse.Press(QPoint(150, 150), Qt::ControlModifier);
    mouse.Move(QPoint(150, 100));
    ASSERT_TRUE(PumpUntil([&] { return player_->GetZoomRatio() > zoom * 1.1; }));
    mouse.Release(QPoint(150, 100));

    // Constrained, a full sphere cannot be looked at straight up; Shift at a press frees it.
    player_->SetVerticalAngle(kHalfPi);
    PumpFor(100);
    // Without Shift the request for π/2 is clamped well short of straight up.
    EXPECT_LT(player_->GetVerticalAngle(), kHalfPi - 0.1);
    // Shift counts only at a press, so a press and release with no movement is enough to lift the
    // limit for the later request.
    mouse.Press(QPoint(150, 150), Qt::ShiftModifier);
    mouse.Release(QPoint(150, 150));
    player_->SetVerticalAngle(kHalfPi);
    ASSERT_TRUE(PumpUntil([&] { return player_->GetVerticalAngle() == kHalfPi; }));
}

TEST_F(PlayerTest, DroppedFilesReachTheParentOnlyWithMaskBit4) {
    // AcceptFiles switches the window's acceptDrops flag, checked here and again after it is
    // turned off.
    player_->AcceptFiles(true);
    EXPECT_TRUE(Window()->acceptDrops());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.jpg"), QUrl::fromLocalFile("/tmp/b.jpg")});
    // As a drag does it: enter, then drop.
    auto drop = [&] {
        QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window(), &enter);
        QDropEvent event(QPointF(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window(), &event);
    };
    drop();
    ASSERT_EQ(parent_->Count(Player::kNotifyFilesDropped), 1u);  // sent, so it is there at once
    EXPECT_EQ(parent_->droppedPaths, QStringList({"/tmp/a.jpg", "/tmp/b.jpg"}));

    // With the files bit of the mask cleared, the drop is still handled but no notice reaches the
    // parent, even after pumping.
    player_->SetNotifyMask(Player::kNotifyMaskFiles, 0);
    drop();
    PumpFor(20);
    EXPECT_EQ(parent_->Count(Player::kNotifyFilesDropped), 1u);
    player_->AcceptFiles(false);
    EXPECT_FALSE(Window()->acceptDrops());
}
