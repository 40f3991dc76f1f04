// The picture-quality knob picks the filter profile: profile p sits at position (p + 13) mod N,
// positions run clockwise from twelve o'clock.
#include "settings_panel.h"

#include "dialog_messages.h"
#include "event_pump.h"
#include "filter_knob.h"
#include "panel_fixture.h"

#include <QTest>

#include <cmath>

namespace {

using namespace corvato;
using namespace panel_test;

constexpr double kPi = 3.141592653589793;

// The window point `radius` pixels from the dial's centre at `degrees` clockwise from twelve.
QPointF AtAngle(double degrees, double radius = 30) {
    const double a = degrees * kPi / 180;
    return {FilterKnob::kCentreX + radius * std::sin(a), FilterKnob::kCentreY - radius * std::cos(a)};
}

TEST(PanelKnob, ClickingAtAnAngleSelectsTheProfileOfThatPosition) {
    SettingsPanel panel(nullptr);
    ASSERT_EQ(panel.ProfileCount(), 17);  // each position takes 360 / 17 ≈ 21.18 degrees
    EXPECT_EQ(panel.Knob()->value(), 13);
    EXPECT_EQ(panel.FilterProfile(), 0);
    const struct {
        double degrees;
        int position, profile;
    } cases[] = {
        {2, 0, 4},      // twelve o'clock: (17 + 0 − 13) mod 17
        {20, 0, 4},     // still within the first position
        {23, 1, 5},
        {65, 3, 7},     // 3 · 21.18 = 63.5
        {90, 4, 8},     // three o'clock
        {278, 13, 0},   // the start position: no filter
        {300, 14, 1},
        {358, 16, 3},
    };
    for (const auto& c : cases) {
        Press(panel.Knob(), AtAngle(c.degrees));
        Release(panel.Knob(), AtAngle(c.degrees));
        EXPECT_EQ(panel.Knob()->value(), c.position) << c.degrees;
        EXPECT_EQ(panel.FilterProfile(), c.profile) << c.degrees;
    }
    // Dragging follows the pointer.
    Press(panel.Knob(), AtAngle(90));
    DragTo(panel.Knob(), AtAngle(180));
    EXPECT_EQ(panel.FilterProfile(), 12);  // 180 · 17 / 360 = 8.5: position 8
    Release(panel.Knob(), AtAngle(180));
}

TEST(PanelKnob, SelectProfileMessageMovesTheKnobAndKeysStepIt) {
    SettingsPanel panel(nullptr);
    int announced = -1;
    QObject::connect(&panel, &SettingsPanel::profileChanged, [&](int profile) { announced = profile; });
    // Profile 5 travels as (5 + 13) mod 17 = 1.
    ASSERT_TRUE(PostWindowMessage(&panel, kPmSelectProfile, 1));
    ASSERT_TRUE(PumpUntil([&] { return panel.FilterProfile() == 5; }));
    EXPECT_EQ(panel.Knob()->value(), 1);
    EXPECT_EQ(announced, 5);
    // Profile 0 at the start position.
    ASSERT_TRUE(PostWindowMessage(&panel, kPmSelectProfile, 13));
    ASSERT_TRUE(PumpUntil([&] { return panel.FilterProfile() == 0; }));
    EXPECT_EQ(panel.Knob()->value(), 13);
    // A word that is no position changes nothing.
    ASSERT_TRUE(PostWindowMessage(&panel, kPmSelectProfile, 17));
    PumpFor(50);
    EXPECT_EQ(panel.FilterProfile(), 0);
    EXPECT_EQ(panel.Knob()->value(), 13);
    // The keyboard steps the knob like any slider.
    QTest::keyClick(panel.Knob(), Qt::Key_Right);
    EXPECT_EQ(panel.Knob()->value(), 14);
    EXPECT_EQ(panel.FilterProfile(), 1);
    QTest::keyClick(panel.Knob(), Qt::Key_Left);
    QTest::keyClick(panel.Knob(), Qt::Key_Left);
    EXPECT_EQ(panel.FilterProfile(), 16);
}

TEST(PanelKnob, PointerIsDrawnAtItsPositionsAngle) {
    FilterKnob knob(17);
    knob.setValue(4);  // 4 · 360 / 17 = 84 degrees (integer division)
    EXPECT_EQ(knob.AngleOfPosition(4), 84);
    EXPECT_EQ(knob.AngleOfPosition(16), 338);
    QImage face(FilterKnob::kSide, FilterKnob::kSide, QImage::Format_RGB32);
    face.fill(Qt::white);
    knob.render(&face);
    auto reddish = [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
    EXPECT_TRUE(reddish(face.pixelColor(AtAngle(84, 16).toPoint()))) << "pointer at 84 degrees";
    EXPECT_FALSE(reddish(face.pixelColor(AtAngle(0, 16).toPoint()))) << "no pointer at twelve o'clock";
    // The window is round: its corners are not part of it.
    EXPECT_FALSE(knob.mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(knob.mask().contains(QPoint(FilterKnob::kCentreX, FilterKnob::kCentreY)));
}

}  // namespace
