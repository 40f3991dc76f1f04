// The settings panel around the preview: the lens list, the rotation slider, the link to the
// lens maker's page and the comparison button.
#include "settings_panel.h"

#include "corvato_strings.h"
#include "dialog_messages.h"
#include "event_pump.h"
#include "filter_knob.h"
#include "image_preview.h"
#include "lens_link.h"
#include "lens/lens_model.h"
#include "lens_settings_store.h"
#include "message_box.h"
#include "panel_fixture.h"
#include "preview_geometry.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <vector>

namespace {

using namespace corvato;
using namespace panel_test;

// Stands in for the dialog: keeps the lens indices the panel posts to it.
class LensChangeLog : public QObject {
public:
    // Holds the lParam of each kUmLensChanged message in order of arrival, so the tests read
    // back() for the latest lens index the panel announced.
    std::vector<long> indices;
    // MessageOf yields the window message an event carries, or null. Only kUmLensChanged is
    // recorded and consumed by returning true. Every other event still goes to QObject::event, so
    // the object keeps working as an ordinary QObject.
    bool event(QEvent* event) override {
        if (const WindowMessage* message = MessageOf(event); message != nullptr && message->id == kUmLensChanged) {
            indices.push_back(static_cast<long>(message->lParam));
            event->accept();
            return true;
        }
        return QObject::event(event);
    }
};

// The store holds only a lens name that begins the fourth shipped name. The panel must list the
// lenses in the shown order and select that entry. It must then tell the dialog, and later tell it
// the user's own choice.
TEST(PanelSettings, LensListKeepsTheRoundsOrderAndSelectsTheStoredLens) {
    ShippedFolder folder;
    // Passing nullptr records only the last lens type and writes no settings, as the store test
    // shows.
    ASSERT_TRUE(StoreLensSettings("魚眼パノラマ", nullptr));  // a prefix of the shipped name
    LensChangeLog dialog;
    SettingsPanel panel(&dialog);
    ASSERT_TRUE(panel.ReadLensInformation(folder.dir.string()));
    const std::vector<std::string> expected = {
        "全方位ミラーレンズ RM-360",
        "広角魚眼レンズ 180° 等距離射影",
        "魚眼レンズ 190° 等立体角射影 (全周が写真からはみ出す)",
        "魚眼パノラマ画像 (変換済み)",
        "標準レンズ",
    };
    // The count is checked first so that the loop's index stays inside expected.
    ASSERT_EQ(panel.LensList()->count(), static_cast<int>(expected.size()));
    for (int i = 0; i < panel.LensList()->count(); ++i) {
        EXPECT_EQ(panel.LensList()->itemText(i).toStdString(), expected[i]) << i;
        // The combo box and Lenses() share one index, so entry i in the list is lens i.
        EXPECT_EQ(panel.Lenses()[i].name, expected[i]) << i;
    }
    // Index 3 is the entry whose name starts with the stored name.
    EXPECT_EQ(panel.CurrentLensIndex(), 3);
    // The index is posted, not sent, so the log fills only once the event loop runs.
    ASSERT_TRUE(PumpUntil([&] { return !dialog.indices.empty(); }));
    EXPECT_EQ(dialog.indices.back(), 3);
    // The user's choice goes to the dialog too.
    panel.LensList()->setCurrentIndex(1);
    // back() waits for the newest index, which must be the one the user picked.
    ASSERT_TRUE(PumpUntil([&] { return dialog.indices.back() == 1; }));

    // Nothing stored that matches: the first lens.
    ASSERT_TRUE(StoreLensSettings("存在しないレンズ", nullptr));
    // A new panel reads the store afresh. No listed name begins with the stored one, so index 0 is
    // chosen.
    SettingsPanel other(&dialog);
    ASSERT_TRUE(other.ReadLensInformation(folder.dir.string()));
    EXPECT_EQ(other.CurrentLensIndex(), 0);
}

TEST(PanelSettings, RotationSnapsToQuarterTurnsWhileTheFisheyeCircleExceedsThePhotograph) {
    ShippedFolder folder;
    // 600 × 400 with a circle of radius 250 at the centre: it runs past the top and the bottom.
    auto state = TakeIn(folder, "fisheye-190-equisolid.ivl", 600, 400, LensPlacement{300, 200, 0, 250, 1.57});
    ASSERT_TRUE(state->circleExceedsPhoto);
    SettingsPanel panel(nullptr);
    panel.resize(700, 500);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.ShowPhoto(state.get());
    panel.LensChosen(folder.Lens("fisheye-190-equisolid.ivl"));
    QSlider* slider = panel.RotationSlider();
    // The slider is only expected to be enabled once both a photograph and a fisheye lens are set.
    ASSERT_TRUE(slider->isEnabled());
    const struct {
        Qt::Key key;
        int position;
    } steps[] = {
        {Qt::Key_Down, 100},      // one line down is a whole quarter turn
        {Qt::Key_Down, 100},
        {Qt::Key_Up, 0},
        {Qt::Key_Up, -100},       // −100 lies at the top
        {Qt::Key_PageDown, 0},
        {Qt::Key_PageUp, -100},
    };
    // Each key starts from the previous position. Down from 0 gives 100, and a second Down stays
    // at 100. Up gives 0, then −100. PageDown gives 0 and PageUp −100, so the range is held to
    // −100..100.
    for (const auto& s : steps) {
        QTest::keyClick(slider, s.key);
        EXPECT_EQ(panel.RotationPosition(), s.position) << s.key;
    }
    // Dragged positions snap: below −50 to −100, below 51 to 0, else 100.
    const struct {
        int dragged, position;
    } drags[] = {{-51, -100}, {-50, 0}, {50, 0}, {51, 100}, {30, 0}};
    for (const auto& d : drags) {
        // setSliderDown(true) marks the handle as dragged and setSliderPosition moves it.
        // Releasing lets the panel snap: −51 → −100, −50 → 0, 50 → 0, 51 → 100, 30 → 0.
        slider->setSliderDown(true);
        slider->setSliderPosition(d.dragged);
        slider->setSliderDown(false);
        EXPECT_EQ(panel.RotationPosition(), d.position) << d.dragged;
    }
    // The preview shows the photograph turned a quarter: 400 × 600.
    slider->setValue(100);
    // The preview updates only through the event loop. The quarter turn swaps the sides, so 600 ×
    // 400 shows as 400 × 600.
    ASSERT_TRUE(PumpUntil([&] { return panel.Preview()->Placement().photoWidth == 400; }));
    EXPECT_EQ(panel.Preview()->Placement().photoHeight, 600);
    const Ref<Bitmap24> turned = panel.ComparisonPicture();
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->Width(), 400);
    // Position 100 is −π/2, the same angle the preview test calls a quarter turn clockwise.
    EXPECT_DOUBLE_EQ(panel.RotationAngle(), -1.5707963267948966);

    // A circle inside the photograph turns freely, one step at a time.
    auto inside = TakeIn(folder, "fisheye-180.ivl", 600, 400, LensPlacement{300, 200, 0, 150, 1.57});
    ASSERT_FALSE(inside->circleExceedsPhoto);
    panel.ShowPhoto(inside.get());
    panel.LensChosen(folder.Lens("fisheye-180.ivl"));
    // Choosing the lens brings the slider back to 0.
    EXPECT_EQ(panel.RotationPosition(), 0);
    QTest::keyClick(slider, Qt::Key_Down);
    EXPECT_EQ(panel.RotationPosition(), 1);
    QTest::keyClick(slider, Qt::Key_PageUp);
    // A line step is 1 and a page is 25 here: from 1, PageUp gives 1 − 25 = −24.
    EXPECT_EQ(panel.RotationPosition(), -24);
    // Moving that circle off the photograph leaves only quarter turns: the slider snaps back.
    slider->setValue(30);
    ImagePreview* preview = panel.Preview();
    // At 30 steps the turn is not a quarter turn, so the turned picture's bounding box grows wider
    // than 600.
    ASSERT_TRUE(PumpUntil([&] { return preview->Placement().photoWidth > 600; }));  // turned freely
    const PreviewPlacement& p = preview->Placement();
    // TurnCircle gives the circle's centre in the turned picture. The window point is offset −
    // scroll + coordinate · zoom / 100. The row is flipped as photoHeight − centreY because
    // picture rows count upward.
    const auto shown = TurnCircle(PreviewCircle{false, 300, 200, 0, 150, 0}, 600, 400, panel.RotationAngle());
    const QPointF centre(p.offsetX - p.scrollX + shown.centreX * p.zoom / 100,
                         p.offsetY - p.scrollY + (p.photoHeight - shown.centreY) * p.zoom / 100);
    Press(preview->viewport(), centre);
    ASSERT_EQ(preview->SelectedPart(), kPartCentre);
    // The drag moves the centre 200 picture pixels left. With radius 150 the circle then crosses
    // an edge, and the panel snaps the free position 30 to 0, since 30 is below 51.
    DragTo(preview->viewport(), centre + QPointF(-200 * p.zoom / 100, 0));
    Release(preview->viewport(), centre + QPointF(-200 * p.zoom / 100, 0));
    EXPECT_TRUE(inside->circleExceedsPhoto);
    EXPECT_EQ(panel.RotationPosition(), 0);
    // A round lens is not turned at all.
    panel.LensChosen(folder.Lens("round-360.ivl"));
    // A round lens disables the slider and leaves its position at 0.
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(panel.RotationPosition(), 0);
}

TEST(PanelSettings, LinkOpensTheLensMakersPageAndIsInertWithoutOne) {
    SettingsPanel panel(nullptr);
    panel.resize(700, 500);
    std::vector<QUrl> opened;
    // SetOpener swaps the URL opening for a recorder, so the test only collects the URLs a click
    // would open.
    panel.Link()->SetOpener([&](const QUrl& url) { opened.push_back(url); });
    LensInfo lens;
    lens.name = "魚眼テスト";
    lens.url = "https://lenses.example/fisheye";
    lens.viewType = 1;
    panel.LensChosen(lens);
    LensLink* link = panel.Link();
    // The link's text is the lens name followed by the kAboutLens string.
    EXPECT_EQ(link->text(), QString::fromUtf8("魚眼テスト") + CorvatoStrings().Text(corvato_string::kAboutLens));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // A press and release inside the link count as one click.
    Press(link, QPoint(3, 3));
    Release(link, QPoint(3, 3));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://lenses.example/fisheye"));

    // With no URL the link shows nothing, loses the pointing hand, and a click opens nothing, so
    // opened stays at one.
    lens.url.clear();
    panel.LensChosen(lens);
    EXPECT_TRUE(link->text().isEmpty());
    EXPECT_NE(link->cursor().shape(), Qt::PointingHandCursor);
    Press(link, QPoint(3, 3));
    Release(link, QPoint(3, 3));
    EXPECT_EQ(opened.size(), 1u);
}

TEST(PanelSettings, CompareButtonWorksOnlyWhileAPhotographIsShown) {
    ShippedFolder folder;
    auto state = TakeIn(folder, "fisheye-180.ivl", 300, 200, LensPlacement{150, 100, 0, 90, 1.57});
    SettingsPanel panel(nullptr);
    // QSignalSpy counts each compareRequested emission.
    QSignalSpy compare(&panel, &SettingsPanel::compareRequested);
    EXPECT_FALSE(panel.CompareButton()->isEnabled());
    panel.ShowPhoto(state.get());
    EXPECT_TRUE(panel.CompareButton()->isEnabled());
    // click() on an enabled QPushButton emits clicked, which must reach compareRequested once.
    panel.CompareButton()->click();
    EXPECT_EQ(compare.count(), 1);
    panel.ShowPhoto(nullptr);
    EXPECT_FALSE(panel.CompareButton()->isEnabled());
    // A disabled QPushButton ignores click(), so the count must stay at 1.
    panel.CompareButton()->click();
    EXPECT_EQ(compare.count(), 1);
}

TEST(PanelSettings, ControlsSitWhereTheLayoutPutsThem) {
    SettingsPanel panel(nullptr);
    panel.resize(800, 600);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QRect preview = panel.Preview()->geometry();
    // At 800 × 600 the preview starts 90 pixels from the left and leaves 45 rows below it. The
    // lens list sits 40 and the link 17 above the bottom.
    EXPECT_EQ(preview.topLeft(), QPoint(90, 0));
    EXPECT_EQ(preview.height(), 600 - 45);
    EXPECT_EQ(panel.LensList()->pos(), QPoint(160, 600 - 40));
    EXPECT_EQ(panel.Link()->pos(), QPoint(160, 600 - 17));
    // The rotation slider sits 25 pixels from the right edge, 48 down.
    EXPECT_EQ(panel.RotationSlider()->pos(), QPoint(800 - 25, 48));
    EXPECT_EQ(panel.Knob()->pos().x(), 0);
    EXPECT_LT(preview.right(), 800 - 27);  // clear of the rotation label
    // The compare button's top lies 212 − 122 = 90 pixels below the knob's.
    EXPECT_EQ(panel.CompareButton()->pos().y() - panel.Knob()->pos().y(), 212 - 122);
}

}  // namespace

namespace {

// A photograph of a fisheye's bright disc of radius `radius` around (cx, cy) (memory rows) on black.
Ref<Bitmap24> DiscPhoto(int width, int height, int cx, int cy, int radius) {
    auto photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
    // The test expects Create to return 1 on success.
    EXPECT_EQ(photo->Create(width, height), 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The test is strict, so a pixel exactly radius away counts as outside. With radius
            // 400 centred on 400 × 300, the farthest corner is 250 away, so every pixel is bright
            // and no disc edge exists.
            const bool inside = (x - cx) * (x - cx) + (y - cy) * (y - cy) < radius * radius;
            for (int c = 0; c < 3; ++c)
                photo->GetRows()[y][3 * x + c] = static_cast<std::uint8_t>(inside ? 90 + (x + c * y) % 120 : 3);
        }
    return photo;
}

TEST(PanelSettings, TheDetectButtonPlacesTheCircleFoundOnThePhotographOrSaysWhyNot) {
    ShippedFolder folder;
    std::vector<QString> messages;
    const MessageBoxHook previous =
        SetMessageBoxHook([&](QWidget*, const QString& text, MessageIcon) { messages.push_back(text); });
    // These defaults are what the not-found case must leave untouched: centre (200, 150) and outer
    // radius 140.
    const LensPlacement defaults{200, 150, 0, 140, 0};
    const struct {
        const char* name;
        Ref<Bitmap24> photo;
        bool found;
    } cases[] = {
        {"an off-centre disc", DiscPhoto(400, 300, 250, 130, 90), true},
        {"no disc at all", DiscPhoto(400, 300, 200, 150, 400), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        auto state = std::make_unique<LensPhotoState>();
        std::string error;
        // TakePhotoIn fills error on failure, and the assertion prints it.
        ASSERT_TRUE(TakePhotoIn(c.photo.get(), folder.Lens("fisheye-180.ivl"), defaults, {}, *state, error)) << error;
        LensChangeLog dialog;
        SettingsPanel panel(&dialog);
        panel.resize(800, 560);
        panel.show();
        panel.ShowPhoto(state.get());
        // Counts the circle placements the detection hands to the preview.
        QSignalSpy edited(panel.Preview(), &ImagePreview::circleEdited);
        ASSERT_TRUE(panel.DetectButton()->isEnabled());
        QTest::mouseClick(panel.DetectButton(), Qt::LeftButton);
        const LensModel& lens = *state->lens;
        if (c.found) {
            // One pixel of tolerance around the disc DiscPhoto drew: centre (250, 130), radius 90.
            EXPECT_NEAR(lens.ptCenter.x, 250, 1);
            EXPECT_NEAR(lens.ptCenter.y, 130, 1);
            EXPECT_NEAR(lens.nRadiusOuter, 90, 1);
            EXPECT_EQ(edited.count(), 1);
            EXPECT_TRUE(messages.empty());
        } else {
            // Nothing found: the defaults stay, no edit is signalled, and exactly one message with
            // the not-found wording appears.
            EXPECT_EQ(lens.ptCenter.x, defaults.centerX);
            EXPECT_EQ(lens.ptCenter.y, defaults.centerY);
            EXPECT_EQ(lens.nRadiusOuter, defaults.radiusOuter);
            EXPECT_EQ(edited.count(), 0);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("レンズの円が見つかりませんでした。")));
        }
    }
    // Restores the previous hook so later tests see the message box as before.
    SetMessageBoxHook(previous);
}

TEST(PanelSettings, TheDetectButtonIsOnlyForLensesWithACircle) {
    ShippedFolder folder;
    LensChangeLog dialog;
    SettingsPanel panel(&dialog);
    // With no photograph the button is disabled whatever the lens.
    EXPECT_FALSE(panel.DetectButton()->isEnabled());  // no photograph yet
    // Of these three lenses, only the round one enables detection.
    for (const auto& [file, enabled] : {std::pair{"round-360.ivl", true}, std::pair{"standard.ivl", false},
                                        std::pair{"fisheye-panorama.ivl", false}}) {
        auto state = TakeIn(folder, file, 400, 300, {200, 150, 40, 140, 0});
        panel.ShowPhoto(state.get());
        EXPECT_EQ(panel.DetectButton()->isEnabled(), enabled) << file;
        // The photograph is cleared after each case so the next one starts from the empty state.
        panel.ShowPhoto(nullptr);
    }
}

}  // namespace
