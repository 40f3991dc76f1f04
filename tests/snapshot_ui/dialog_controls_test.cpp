// The dialog's children and what their controls do to the layout and the preview; the wheel and
// the turn and zoom messages moving the framed view.
#include "snapshot_fixture.h"

#include "command_panel.h"
#include "layout_rules.h"
#include "length_units.h"
#include "paper_table.h"
#include "preview/paper_preview.h"
#include "preview_geometry.h"
#include "snapshot_strings.h"
#include "lens/lens_model.h"
#include "view/view_renderer.h"
#include "wheel_stepper.h"
#include "window_message.h"

#include "event_pump.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSizeGrip>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <chrono>
#include <cmath>

namespace snapshot_test {
namespace {

using namespace snapshot;

// Every test in this class runs against a 512 × 256 panorama through the fixture's modal script.
class DialogTest : public SnapshotUiTest {
protected:
    // Runs `body` inside an open dialog on a panorama, then closes it.
    void WithDialog(std::function<void(SnapshotDialog&)> body) {
        // Stays false if the script never reached the dialog. The check after Run then reports
        // that the body never ran.
        bool ran = false;
        ModalScript script;
        script.Then(OnDialog([&](SnapshotDialog& dialog) {
            body(dialog);
            ran = true;
            // Ending the dialog with kEndClosed lets Run return, so the test does not wait on a
            // modal that is still open.
            dialog.done(kEndClosed);
        }));
        SnapshotSource source;
        source.panorama = panorama_.get();
        Run(source);
        EXPECT_TRUE(ran);
    }

    // Returns a copy taken under the job mutex, so the caller can compare fields without holding
    // the lock.
    static LayoutSettings Layout(SnapshotDialog& dialog) {
        TimedLock lock(dialog.Job().mutex, std::chrono::milliseconds(1000));
        return dialog.Job().layout;
    }

    template <class T>
    static T* Control(SnapshotDialog& dialog, int id) {
        // Controls are found by an object name equal to their decimal id. EXPECT rather than
        // ASSERT is used here, so a missing control is recorded and null is returned.
        T* control = dialog.findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    static void Choose(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices. The
        // signal is emitted by hand so that the dialog's handler runs.
        emit combo->activated(index);
    }

    static void Type(QLineEdit* field, const char* text) {
        field->setFocus();
        field->selectAll();
        field->setText(QString::fromUtf8(text));
        // The text is committed with Return, just as a user would commit it. Only then does the
        // dialog read the field.
        QTest::keyClick(field, Qt::Key_Return);
    }

    Ref<Panorama> panorama_ = MakePanorama(512, 256, "/photos/panorama.jpg");
};

TEST_F(DialogTest, ChildrenComeInOrderWithTheirControls) {
    WithDialog([](SnapshotDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("パノラマ 印刷・コピー"));
        EXPECT_FALSE(dialog.windowIcon().isNull());
        QStringList order;
        for (QObject* child : dialog.children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            // Top-level windows and the size grip are skipped. The preview is recognised by its
            // type, so its object name is never compared.
            if (widget != nullptr && !widget->isWindow() && qobject_cast<QSizeGrip*>(widget) == nullptr)
                order.append(qobject_cast<CPaperPreview*>(widget) != nullptr ? "preview" : widget->objectName());
        }
        // Four named panels come first, then the preview, in creation order.
        EXPECT_EQ(order, (QStringList{"dialog3003", "dialog2002", "dialog2003", "dialog3004", "preview"}));
        // The preview takes what the panels leave.
        EXPECT_GT(dialog.Preview()->width(), dialog.width() / 2);

        auto* paper = Control<QComboBox>(dialog, kPaperComboId);
        ASSERT_EQ(paper->count(), kPaperCount);
        EXPECT_EQ(paper->itemText(7), QString::fromUtf8("はがき (10.0cm x 14.8cm)"));
        EXPECT_EQ(Control<QComboBox>(dialog, kPreviewScaleComboId)->count(), 8);
        EXPECT_EQ(Control<QComboBox>(dialog, kUnitComboId)->count(), 3);
        auto* resolution = Control<QComboBox>(dialog, kResolutionComboId);
        ASSERT_EQ(resolution->count(), 4);
        EXPECT_EQ(resolution->itemText(3), "300");
        for (const int id : {kLandscapeRadioId, kPortraitRadioId})
            EXPECT_FALSE(Control<QRadioButton>(dialog, id)->icon().isNull());
        QStringList links;
        for (CommandLink* link : dialog.findChildren<CommandLink*>()) links.append(link->text());
        EXPECT_EQ(links, (QStringList{"プリンタに印刷...", "クリップボードにコピー", "画像ファイルに保存...", "画面を閉じる",
                                      "全てキャンセルする"}));
    });
}

TEST_F(DialogTest, AnotherSheetMovesTheMarginsAndRelaysThePreview) {
    WithDialog([](SnapshotDialog& dialog) {
        // Start from a picture as large as A3 allows.
        Type(Control<QLineEdit>(dialog, kWidthEditId), "100");
        // The paper rectangle for the maximal picture on A3 is recorded, so the wait below can see
        // when the preview has been relaid.
        const PixelRect a3 = dialog.Preview()->Geometry().paper;
        // Index 6 is A6. After the change the preview is relaid later, so the test pumps until the
        // paper rectangle differs.
        Choose(Control<QComboBox>(dialog, kPaperComboId), 6);  // A6
        ASSERT_TRUE(PumpUntil([&] { return !(dialog.Preview()->Geometry().paper == a3); }));
        const LayoutSettings layout = Layout(dialog);
        EXPECT_EQ(layout.paperIndex, 6);
        EXPECT_EQ(layout.marginLeft, 3150);
        // A6 lies 148 mm wide: the picture is narrowed to the sheet less both margins and stays on it.
        EXPECT_EQ(layout.pictureWidth, 148000 - 2 * 3150);
        EXPECT_GE(layout.pictureX, layout.marginLeft);
        EXPECT_LE(layout.pictureX + layout.pictureWidth, 148000 - layout.marginRight);
        EXPECT_LT(dialog.Preview()->Geometry().paper.Width(), a3.Width());
        EXPECT_EQ(Control<QLineEdit>(dialog, kWidthEditId)->text(), "14.2");
    });
}

TEST_F(DialogTest, TypedLengthsAreReadInTheUnitAndKeptWithinTheRules) {
    struct Case {
        const char* typed;
        int expectedUm;  // -1: unchanged
        const char* shown;
    };
    // Lengths are kept in µm. "12.34" is stored as 123400 but shown as 12.3. Text that is not a
    // number, and negative values, leave both the layout and the field unchanged. "1" is raised to
    // the 3 cm minimum. "1000" is cut to the landscape sheet's 420000 less two 8910 margins, which
    // is 402180, shown as 40.2.
    const Case cases[] = {
        {"10", 100000, "10.0"},
        {"12.34", 123400, "12.3"},
        {"abc", -1, nullptr},
        {"-5", -1, nullptr},
        {"1", 30000, "3.0"},
        {"1000", 420000 - 2 * 8910, "40.2"},
    };
    WithDialog([&](SnapshotDialog& dialog) {
        // Index 0 in landscape gives the 420 mm wide sheet that the last case is clamped to.
        Choose(Control<QComboBox>(dialog, kPaperComboId), 0);
        ClickControl(&dialog, kLandscapeRadioId);
        Choose(Control<QComboBox>(dialog, kUnitComboId), kUnitCentimetre);
        auto* width = Control<QLineEdit>(dialog, kWidthEditId);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            const int before = Layout(dialog).pictureWidth;
            const QString beforeText = width->text();
            Type(width, c.typed);
            // A negative expectedUm means the width must equal what it was before the typing.
            EXPECT_EQ(Layout(dialog).pictureWidth, c.expectedUm < 0 ? before : c.expectedUm);
            EXPECT_EQ(width->text(), c.shown != nullptr ? QString(c.shown) : beforeText);
        }
    });
}

TEST_F(DialogTest, TheUnitChangesWhatTheFieldsAndLabelsShow) {
    struct Case {
        int unit;
        const char* width;
        const char* label;
        const char* resolutionLabel;
        int stepUm;
    };
    // 10 cm at 96 dpi.
    const Case cases[] = {
        {kUnitInch, "3.94", "\"", "pixels/inch", 254},
        {kUnitPixel, "378", "px", "pixels/pixel", 265},
        {kUnitCentimetre, "10.0", "cm", "pixels/cm", 1000},
    };
    WithDialog([&](SnapshotDialog& dialog) {
        // Resolution index 1 is the 96 dpi that the pixel case relies on.
        Choose(Control<QComboBox>(dialog, kResolutionComboId), 1);
        Type(Control<QLineEdit>(dialog, kWidthEditId), "10");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            {
                TimedLock lock(dialog.Job().mutex, std::chrono::milliseconds(1000));
                // The width is reset under the lock before each unit, so every step starts from
                // exactly 100000.
                dialog.Job().layout.pictureWidth = 100000;
            }
            Choose(Control<QComboBox>(dialog, kUnitComboId), c.unit);
            EXPECT_EQ(Control<QLineEdit>(dialog, kWidthEditId)->text(), c.width);
            EXPECT_EQ(Control<QLabel>(dialog, kWidthUnitLabelId)->text(), QString::fromUtf8(c.label));
            EXPECT_EQ(Control<QLabel>(dialog, kHeightUnitLabelId)->text(), QString::fromUtf8(c.label));
            EXPECT_EQ(Control<QLabel>(dialog, kResolutionLabelId)->text(), c.resolutionLabel);
            // The spin buttons step by the unit's last shown digit.
            auto* spin = Control<QWidget>(dialog, kWidthSpinId);
            // One click up and one click down must move the width by the unit's step and then come
            // back to 100000 exactly.
            spin->findChild<QToolButton*>("up")->click();
            EXPECT_EQ(Layout(dialog).pictureWidth, 100000 + c.stepUm);
            spin->findChild<QToolButton*>("down")->click();
            EXPECT_EQ(Layout(dialog).pictureWidth, 100000);
        }
    });
}

TEST(WheelSteps, EachNotchZoomsForOneTickAndThenStops) {
    struct Case {
        const char* name;
        int delta;
        std::vector<int> speeds;
    };
    // Each 120 of delta is one notch, which runs one tick at speed ±2. A closing 0 ends the run. A
    // delta of 60 rounds to no notch, so only zeros are reported.
    const Case cases[] = {
        {"one notch in", 120, {2, 0}},
        {"three notches in", 360, {2, 2, 2, 0}},
        {"two notches out", -240, {-2, -2, 0}},
        {"less than a notch", 60, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> speeds;
        WheelStepper wheel([&](int speed) { speeds.push_back(speed); });
        QElapsedTimer clock;
        clock.start();
        wheel.Turn(c.delta);
        // The first tick is reported inside Turn itself. The later ticks come from the timer.
        ASSERT_EQ(speeds.size(), 1u);  // the first tick runs at once
        EXPECT_TRUE(PumpUntil([&] { return !wheel.TimerRunning(); }, 3000));
        EXPECT_EQ(speeds, c.speeds);
        // n reported speeds need at least n - 1 timer periods. For three notches that is 3 ×
        // kTickMs, less 10 ms of slack.
        EXPECT_GE(clock.elapsed(), static_cast<qint64>(c.speeds.size() - 1) * WheelStepper::kTickMs - 10);
    }
}

TEST(WheelSteps, StoppingDropsTheStepsAndTheSpeed) {
    std::vector<int> speeds;
    WheelStepper wheel([&](int speed) { speeds.push_back(speed); });
    // A delta of 1200 is ten notches. Only the first tick runs before Stop.
    wheel.Turn(120 * 10);
    wheel.Stop();
    EXPECT_FALSE(wheel.TimerRunning());
    EXPECT_EQ(wheel.Steps(), 0);
    PumpFor(300);
    // Stop reports a closing speed of 0, and the 300 ms pump shows that no queued tick fires
    // afterwards.
    EXPECT_EQ(speeds, (std::vector<int>{2, 0}));
}

double Zoom(SnapshotDialog& dialog) {
    TimedLock lock(dialog.Job().mutex, std::chrono::milliseconds(1000));
    // Returns 0.0 when the job has no live view, so a comparison against it still compiles and
    // fails instead of crashing.
    return dialog.Job().liveView ? dialog.Job().liveView->GetZoom() : 0.0;
}

TEST_F(DialogTest, TheWheelOverTheDialogZoomsUntilThePreviewsLimitStopsIt) {
    WithDialog([](SnapshotDialog& dialog) {
        const double before = Zoom(dialog);
        const QPointF inside = dialog.Preview()->rect().center();
        // Many notches: the view reaches its narrowest field long before the steps run out.
        QWheelEvent wheel(inside, dialog.Preview()->mapToGlobal(inside), QPoint(), QPoint(0, 120 * 60), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent to the dialog itself: Qt passes only the window system's wheel events on to parents.
        QApplication::sendEvent(&dialog, &wheel);
        EXPECT_TRUE(dialog.Wheel()->TimerRunning());
        EXPECT_TRUE(PumpUntil([&] { return !dialog.Wheel()->TimerRunning(); }, 5000));
        EXPECT_GT(Zoom(dialog), before);
        // Once the timer stops, no notches remain queued.
        EXPECT_EQ(dialog.Wheel()->Steps(), 0);
    });
}

struct Direction {
    double azimuth, elevation, zoom;
};

Direction Look(SnapshotDialog& dialog) {
    TimedLock lock(dialog.Job().mutex, std::chrono::milliseconds(1000));
    const ViewRenderer* view = dialog.Job().liveView.get();
    // A job with no live view yields an all-zero Direction.
    return view != nullptr ? Direction{view->GetAzimuth(), view->GetElevation(), view->GetZoom()} : Direction{};
}

TEST_F(DialogTest, TurnAndZoomMessagesMoveTheViewWhilePressed) {
    struct Case {
        unsigned message;
        int axis;  // 0 azimuth, 1 elevation, 2 zoom
        int sign;
    };
    // Each message names the axis it moves and the sign of that motion. Zooming in, turning left
    // and turning up raise their values.
    const Case cases[] = {
        {kZoomInMessage, 2, +1},   {kZoomOutMessage, 2, -1}, {kTurnLeftMessage, 0, +1},
        {kTurnRightMessage, 0, -1}, {kTurnUpMessage, 1, +1}, {kTurnDownMessage, 1, -1},
    };
    WithDialog([&](SnapshotDialog& dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message);
            const auto value = [&] {
                const Direction d = Look(dialog);
                return c.axis == 0 ? d.azimuth : c.axis == 1 ? d.elevation : d.zoom;
            };
            const double before = value();
            // A parameter of 1 acts as the press and 0 as the release. Between the two, the view
            // keeps moving.
            PostWindowMessage(&dialog, c.message, 1);
            // Small moves only: the azimuth must not wrap around.
            EXPECT_TRUE(PumpUntil([&] { return (value() - before) * c.sign > 1e-4; }, 3000));
            PostWindowMessage(&dialog, c.message, 0);
            // The value is read 150 ms after the release and compared again after 250 ms more. It
            // must not change in that time.
            PumpFor(150);
            const double released = value();
            PumpFor(250);
            EXPECT_EQ(value(), released) << "still moving after the release";
        }
    });
}

}  // namespace
}  // namespace snapshot_test

namespace snapshot_test {
namespace {

TEST_F(DialogTest, AJobWithNothingToShowIsToldAndEndsTheDialogAtOnce) {
    // A job that was never prepared has neither a view nor a picture, so the dialog has nothing to
    // show.
    SnapshotJob job;  // never prepared: no view, no picture
    bool shown = false;
    ModalScript script;
    // The script returns true only when it closed a SnapshotDialog. Any other modal is left alone.
    script.Then([&](QWidget* modal) {
        shown = qobject_cast<SnapshotDialog*>(modal) != nullptr;
        if (shown) modal->close();
        return shown;
    });
    {
        // The dialog is kept in its own scope so that it is destroyed before the messages are
        // checked.
        SnapshotDialog dialog(owner_.get(), job, dialogs_);
        EXPECT_EQ(dialog.Run(), kEndClosed);
    }
    // The dialog never became modal. Its only trace is the single stop message.
    EXPECT_FALSE(shown);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Paper preview window creation failed.");
    EXPECT_EQ(messages_[0].icon, MessageIcon::kStop);
}

}  // namespace
}  // namespace snapshot_test

namespace snapshot_test {
namespace {

// A mouse move as the window system sends it, with the buttons held.
void MoveMouse(QWidget* widget, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton) {
    // A move event changes no button, so the event's button is NoButton. The buttons argument
    // carries those held down, as a drag needs.
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Dragging a corner handle of the frame on the paper resizes the picture: the width and height
// fields show the new size, kept between 3 cm and the printable area.
TEST_F(DialogTest, DraggingACornerHandleChangesTheSizeFieldsWithinTheLimits) {
    WithDialog([&](SnapshotDialog& dialog) {
        Choose(Control<QComboBox>(dialog, kPaperComboId), 2);  // A4
        ClickControl(&dialog, kLandscapeRadioId);
        Choose(Control<QComboBox>(dialog, kUnitComboId), kUnitCentimetre);
        // A predicate that never holds turns PumpUntil into a fixed 100 ms pump. This lets the
        // paper, orientation and unit changes settle.
        PumpUntil([] { return false; }, 100);
        CPaperPreview* preview = dialog.Preview();
        auto* width = Control<QLineEdit>(dialog, kWidthEditId);
        auto* height = Control<QLineEdit>(dialog, kHeightEditId);
        // The layout before the drags seeds widthBefore. Each drag must then change the width from
        // the previous one.
        const LayoutSettings before = Layout(dialog);

        // The bottom-right handle lies just outside the frame's bottom-right corner.
        auto dragBottomRightTo = [&](QPoint to) {
            const PixelRect frame = preview->ShownFrame();
            // The handle is hit 8 px right of and below the frame's bottom-right corner.
            const QPoint handle(frame.right + 8, frame.bottom + 8);
            MoveMouse(preview, handle);
            QTest::mousePress(preview, Qt::LeftButton, Qt::NoModifier, handle);
            MoveMouse(preview, to, Qt::LeftButton);
            QTest::mouseRelease(preview, Qt::LeftButton, Qt::NoModifier, to);
            PumpUntil([] { return false; }, 100);  // the dialog takes the finished drag
        };
        const struct {
            const char* name;
            double share;  // of the frame's size before the drag, from its top-left corner
        } drags[] = {{"smaller", 0.6}, {"past the minimum", -0.5}, {"beyond the paper", 20.0}};
        int widthBefore = before.pictureWidth;
        for (const auto& d : drags) {
            SCOPED_TRACE(d.name);
            const PixelRect frame = preview->ShownFrame();
            dragBottomRightTo(QPoint(frame.left + static_cast<int>(frame.Width() * d.share),
                                     frame.top + static_cast<int>(frame.Height() * d.share)));
            const LayoutSettings after = Layout(dialog);
            // The fields must show exactly what FormatLength gives for the new layout in
            // centimetres.
            EXPECT_EQ(width->text().toStdString(), FormatLength(after.pictureWidth, kUnitCentimetre, after.resolution));
            EXPECT_EQ(height->text().toStdString(),
                      FormatLength(after.pictureHeight, kUnitCentimetre, after.resolution));
            EXPECT_NE(after.pictureWidth, widthBefore);
            // The limit is 30000 µm less 500, which allows for the rounding of one screen pixel.
            EXPECT_GE(after.pictureWidth, 30000 - 500);  // 3 cm, within a screen pixel
            EXPECT_GE(after.pictureHeight, 30000 - 500);
            // A4 landscape is 297000 × 210000 µm. The frame must end inside the right and bottom
            // margins.
            EXPECT_LE(after.pictureX + after.pictureWidth, 297000 - after.marginRight);
            EXPECT_LE(after.pictureY + after.pictureHeight, 210000 - after.marginBottom);
            widthBefore = after.pictureWidth;
        }
    });
}

}  // namespace
}  // namespace snapshot_test
