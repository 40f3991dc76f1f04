// The panorama control bar: where its buttons sit, their tips and enabling, the hold buttons'
// press and release, the open button's road, and the drawn faces.
#include "app_test_support.h"
#include "control_button_art.h"
#include "panorama_control_bar.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <set>

namespace {

using oskerra::CPanoramaControlBar;
using oskerra::SpeedAxis;

// Builds a shown bar whose open button goes through the fake dialog, so that the calls can be
// inspected without a real file dialog.
class ControlBarTest : public CleanSettingsTest {
protected:
    void SetUp() override {
        CleanSettingsTest::SetUp();
        bar = std::make_unique<CPanoramaControlBar>(
            std::make_unique<oskerra::LensFileOpener>("/opt/ombrina/bin", dialog.Function()), nullptr);
        bar->resize(600, 41);
        bar->show();
        // Mouse presses, grabs and widget grabs below need the bar on screen; waiting for exposure
        // keeps them from running against an unmapped window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }
    FakeLensDialog dialog;
    std::unique_ptr<CPanoramaControlBar> bar;
};

struct ButtonLayout {
    int id;
    int x;
    int width;
    const char* tip;
};

// Expected geometry in bar coordinates: the first button starts at 2, and from 45 on each button
// starts 43 pixels after the one before. An empty tip means no tooltip is expected.
const ButtonLayout kLayout[] = {
    {1014, 2, 45, ""},
    {1012, 45, 43, "画像を変換して配置します"},
    {1018, 88, 43, "解像度を設定します"},
    {1016, 131, 43, "画像を保存します"},
    {1017, 174, 43, "画像をクリップボードにコピーします"},
    {1013, 217, 43, "ワイドモードを切り替えます"},
    {1005, 260, 43, "左に回転します"},
    {1006, 303, 43, "上に回転します"},
    {1004, 346, 43, "下に回転します"},
    {1007, 389, 43, "右に回転します"},
    {1009, 432, 43, "ズームアウトします"},
    {1008, 475, 43, "ズームインします"},
    {1015, 518, 43, ""},
};

// Thirteen visible buttons plus 1011, which exists but stays hidden; all sit at y 1 with height
// 38.
TEST_F(ControlBarTest, ThirteenButtonsSitInOneRowWithTheirTips) {
    const auto buttons = bar->findChildren<oskerra::CControlButton*>();
    int visible = 0;
    for (auto* button : buttons) visible += button->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 13);
    for (const ButtonLayout& expected : kLayout) {
        SCOPED_TRACE(expected.id);
        const oskerra::CControlButton* button = bar->Button(expected.id);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->geometry(), QRect(expected.x, 1, expected.width, 38));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(expected.tip));
    }
    const oskerra::CControlButton* hidden = bar->Button(1011);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
}

struct EnablingCase {
    const char* what;
    oskerra::ControlBarState state;
    std::set<int> enabled;
};

TEST_F(ControlBarTest, ButtonsAreEnabledByWhatTheDocumentHolds) {
    // Buttons in this set are expected enabled whatever state is given. `with` adds ids to them
    // for states that enable only some of the rest.
    const std::set<int> always{1012, 1014, 1015, 1018};
    std::set<int> all = always;
    for (int id : {1004, 1005, 1006, 1007, 1008, 1009, 1013, 1016, 1017}) all.insert(id);
    auto with = [&always](std::initializer_list<int> more) {
        std::set<int> ids = always;
        ids.insert(more);
        return ids;
    };
    // The same last three fields with the first flag false ("no document") enable only 1013, 1016
    // and 1017 beyond the always-on buttons, like the wide-mode case.
    const EnablingCase cases[] = {
        {"start-up: kind 2 without a panorama", {true, false, false, false, 2}, always},
        {"a lens panorama", {true, false, true, true, 3}, all},
        {"a lens panorama in wide mode", {true, true, true, true, 1}, with({1013, 1016, 1017})},
        {"an ordinary picture", {true, false, true, false, 0}, with({1004, 1005, 1006, 1007, 1008, 1009, 1016, 1017})},
        {"no document", {false, false, true, true, 3}, with({1013, 1016, 1017})},
    };
    for (const EnablingCase& c : cases) {
        SCOPED_TRACE(c.what);
        bar->UpdateEnabling(c.state);
        for (const ButtonLayout& button : kLayout) {
            SCOPED_TRACE(button.id);
            EXPECT_EQ(bar->Button(button.id)->isEnabled(), c.enabled.count(button.id) == 1);
        }
    }
}

// Before any UpdateEnabling call the bar is expected to match the start-up case: only the
// always-on set.
TEST_F(ControlBarTest, StartsWithOnlyTheAlwaysOnButtonsEnabled) {
    for (const ButtonLayout& button : kLayout) {
        SCOPED_TRACE(button.id);
        const bool alwaysOn = button.id == 1012 || button.id == 1014 || button.id == 1015 || button.id == 1018;
        EXPECT_EQ(bar->Button(button.id)->isEnabled(), alwaysOn);
    }
}

struct HoldCase {
    int id;
    SpeedAxis axis;
    int speed;
};

// Each hold button sends one speedRequested with its axis and a signed speed: opposite buttons
// give 20 and −20, zoom gives 1 and −1. The press point (20, 19) lies inside the 43 × 38 button.
TEST_F(ControlBarTest, AHeldButtonStartsItsMotionAndItsReleaseStopsEverything) {
    bar->UpdateEnabling({true, false, true, true, 3});
    const HoldCase cases[] = {
        {1005, SpeedAxis::kHorizontal, 20}, {1007, SpeedAxis::kHorizontal, -20},
        {1006, SpeedAxis::kVertical, 20},   {1004, SpeedAxis::kVertical, -20},
        {1008, SpeedAxis::kZoom, 1},        {1009, SpeedAxis::kZoom, -1},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.id);
        QSignalSpy started(bar.get(), &CPanoramaControlBar::speedRequested);
        QSignalSpy stopped(bar.get(), &CPanoramaControlBar::allSpeedsStopped);
        oskerra::CControlButton* button = bar->Button(c.id);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 19));
        ASSERT_EQ(started.count(), 1);
        EXPECT_EQ(started[0][0].value<SpeedAxis>(), c.axis);
        EXPECT_EQ(started[0][1].toInt(), c.speed);
        EXPECT_TRUE(button->isDown());
        EXPECT_EQ(QWidget::mouseGrabber(), button);
        EXPECT_EQ(stopped.count(), 0);
        // Released far off the button: the capture still brings the release home.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(400, 200));
        // The release sends a single allSpeedsStopped, not a stop for one axis, and no further
        // speedRequested.
        EXPECT_EQ(stopped.count(), 1);
        EXPECT_FALSE(button->isDown());
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(started.count(), 1);
    }
}

// Disabling the held button must itself stop the motion and release the grab. The later release
// then finds no hold and sends no second stop.
TEST_F(ControlBarTest, AHoldEndsWhenItsButtonIsDisabledUnderTheMouse) {
    bar->UpdateEnabling({true, false, true, true, 3});
    QSignalSpy stopped(bar.get(), &CPanoramaControlBar::allSpeedsStopped);
    oskerra::CControlButton* up = bar->Button(1006);
    QTest::mousePress(up, Qt::LeftButton, {}, QPoint(20, 19));
    ASSERT_EQ(QWidget::mouseGrabber(), up);
    bar->UpdateEnabling(oskerra::ControlBarState{});
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_FALSE(up->isDown());
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(20, 19));
    EXPECT_EQ(stopped.count(), 1);
}

// The open button goes straight to the dialog function rather than through commandRequested. It
// passes an empty file name and the bar's top-level window as parent.
TEST_F(ControlBarTest, TheOpenButtonRunsTheDialogWithNoFilePreselected) {
    QTest::mouseClick(bar->Button(1012), Qt::LeftButton);
    ASSERT_EQ(dialog.calls.size(), 1u);
    EXPECT_EQ(dialog.calls[0].fileName, "");
    EXPECT_EQ(dialog.calls[0].parent, bar->window());
}

// Command buttons report their own id; the order of clicks is kept in the spy. Button 1014 sends
// makerPageRequested instead and never opens the dialog.
TEST_F(ControlBarTest, ClickButtonsReportTheirCommandAndTheLogoTheMakersPage) {
    bar->UpdateEnabling({true, false, true, true, 3});
    QSignalSpy commands(bar.get(), &CPanoramaControlBar::commandRequested);
    QSignalSpy maker(bar.get(), &CPanoramaControlBar::makerPageRequested);
    for (int id : {1018, 1016, 1017, 1013}) QTest::mouseClick(bar->Button(id), Qt::LeftButton);
    ASSERT_EQ(commands.count(), 4);
    EXPECT_EQ(commands[0][0].toInt(), 1018);
    EXPECT_EQ(commands[3][0].toInt(), 1013);
    EXPECT_EQ(maker.count(), 0);
    QTest::mouseClick(bar->Button(1014), Qt::LeftButton);
    EXPECT_EQ(maker.count(), 1);
    EXPECT_TRUE(dialog.calls.empty());
}

// The image has ratio × 43 by 38 device pixels, but with its device pixel ratio set the painter
// still draws in a 43 × 38 logical rectangle. At ratio 2 that gives 86 × 76 pixels.
QImage Face(oskerra::ButtonGlyph glyph, oskerra::ButtonLook look, qreal ratio) {
    QImage image(QSize(qRound(43 * ratio), qRound(38 * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    oskerra::PaintButtonFace(painter, QRectF(0, 0, 43, 38), glyph, look);
    return image;
}

TEST(ControlButtonArt, EveryGlyphAndLookHasAFaceOfItsOwn) {
    using oskerra::ButtonGlyph;
    using oskerra::ButtonLook;
    const ButtonGlyph glyphs[] = {ButtonGlyph::kLogo, ButtonGlyph::kOpen, ButtonGlyph::kResolution, ButtonGlyph::kSave,
                                  ButtonGlyph::kCopy, ButtonGlyph::kWide, ButtonGlyph::kTurnLeft, ButtonGlyph::kTurnUp,
                                  ButtonGlyph::kTurnDown, ButtonGlyph::kTurnRight, ButtonGlyph::kZoomOut,
                                  ButtonGlyph::kZoomIn, ButtonGlyph::kBlank};
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        std::vector<QImage> faces;
        for (ButtonGlyph glyph : glyphs) {
            const QImage normal = Face(glyph, ButtonLook::kNormal, ratio);
            // Drawn at the device's resolution, not scaled up from a small picture.
            EXPECT_EQ(normal.size(), QSize(qRound(43 * ratio), qRound(38 * ratio)));
            // Each glyph's normal face is compared with every glyph drawn before it at the same
            // ratio, so any two glyphs that paint alike fail.
            for (const QImage& other : faces) EXPECT_NE(normal, other);
            // The blank glyph is not required to look different when pressed or disabled.
            if (glyph != ButtonGlyph::kBlank) {
                EXPECT_NE(normal, Face(glyph, ButtonLook::kPressed, ratio));
                EXPECT_NE(normal, Face(glyph, ButtonLook::kDisabled, ratio));
            }
            faces.push_back(normal);
        }
    }
}

// Save starts disabled and turns normal once a panorama state enables it. A held turn button shows
// its pressed face, and releasing restores exactly the first image.
TEST_F(ControlBarTest, AButtonPaintsTheFaceOfItsState) {
    oskerra::CControlButton* save = bar->Button(1016);
    EXPECT_EQ(save->CurrentLook(), oskerra::ButtonLook::kDisabled);
    const QImage disabled = save->grab().toImage();
    bar->UpdateEnabling({true, false, true, true, 3});
    EXPECT_EQ(save->CurrentLook(), oskerra::ButtonLook::kNormal);
    const QImage normal = save->grab().toImage();
    EXPECT_NE(disabled, normal);
    oskerra::CControlButton* left = bar->Button(1005);
    const QImage released = left->grab().toImage();
    QTest::mousePress(left, Qt::LeftButton, {}, QPoint(20, 19));
    EXPECT_EQ(left->CurrentLook(), oskerra::ButtonLook::kPressed);
    EXPECT_NE(left->grab().toImage(), released);
    QTest::mouseRelease(left, Qt::LeftButton, {}, QPoint(20, 19));
    EXPECT_EQ(left->grab().toImage(), released);
}

}  // namespace
