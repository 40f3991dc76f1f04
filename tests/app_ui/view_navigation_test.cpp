// Looking around in the main window: the hold buttons, dragging and the wheel drive the view's real
// motion thread, which moves the document's picture. Waits are for conditions, with generous bounds.
#include "app_test_support.h"
#include "document/oskerra_doc.h"
#include "document_pictures.h"
#include "event_pump.h"
#include "main_frame.h"
#include "oskerra_view.h"
#include "view_motion_rules.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

using oskerra::CMainFrame;
using oskerra::COskerraView;

constexpr int kBound = 20'000;  // ms; sanitizer builds are slow

// Each test gets a shown main window whose lens dialog is the fake below. The client area is fixed
// at 240 by 160 so that the points the tests send, such as (100, 80), lie inside it.
class ViewNavigationTest : public CleanSettingsTest {
protected:
    void SetUp() override {
        CleanSettingsTest::SetUp();
        frame = std::make_unique<CMainFrame>(
            std::make_unique<oskerra::LensFileOpener>("/opt/ombrina/bin", dialog.Function()));
        frame->show();
        frame->setWindowState(Qt::WindowNoState);
        frame->ClientArea()->setFixedSize(240, 160);
        frame->adjustSize();
        // Lets the show and the resize be handled before a test sends any input.
        QCoreApplication::processEvents();
    }
    // Opens a photograph of the given kind through the control bar: the fake dialog accepts
    // (answer 1) and fills the record. The tests read kind 3 through the view renderer and kind 0
    // through the plain magnification. A failed ASSERT here only leaves Open, so the test body
    // still runs.
    void Open(int kind) {
        dialog.answer = 1;
        dialog.fill = [kind](Corvato::COpenLensFile& record) { FillAcceptedRecord(record, kind); };
        ASSERT_TRUE(frame->ControlBar()->OpenLensPhotograph(""));
        ASSERT_TRUE(doc().GetViewRenderer() || doc().GetPlainBitmap());
    }
    COskerraDoc& doc() { return frame->Document(); }
    // Reads what the motion thread writes, between its frames.
    template <class F>
    auto Locked(F read) {
        // The hold keeps the view's lock for the whole read, so a value is never read while the
        // motion thread is half way through a frame. The lock is released when Locked returns.
        const auto hold = view()->LockForDocumentChange();
        return read();
    }
    COskerraView* view() { return frame->View(); }
    QWidget* button(int id) { return frame->ControlBar()->Button(id); }
    // The state the motion thread leaves once no speed is set: it is read between frames.
    template <class F>
    auto Settled(F read) {
        auto last = read();
        for (int i = 0; i < 100; ++i) {
            PumpFor(60);
            auto now = read();
            if (now == last) return now;
            last = now;
        }
        return last;
    }
    // Runs a motion until `read` has changed and then stays the same for a while: a limit.
    template <class F>
    auto RunToLimit(F read) {
        const auto first = read();
        EXPECT_TRUE(PumpUntil([&] { return read() != first; }, kBound)) << "the motion did not start";
        auto last = read();
        int still = 0;
        for (int i = 0; i < 400; ++i) {
            PumpFor(80);
            auto now = read();
            still = now == last ? still + 1 : 0;
            if (still == 3) return now;
            last = now;
        }
        ADD_FAILURE() << "the motion did not stop at a limit";
        return last;
    }
    void SendMouse(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
        QWidget* v = view();
        // Both the local and the global position are given. sendEvent delivers synchronously, so
        // the view's drag and speed state can be checked on the very next line.
        QMouseEvent event(type, QPointF(local), QPointF(v->mapToGlobal(local)), button, held, Qt::NoModifier);
        QApplication::sendEvent(v, &event);
    }
    void Wheel(int notches) {
        QWidget* v = view();
        const QPoint at(20, 20);
        // 120 units of angle delta per notch, the unit WheelNotches counts, sent at (20, 20)
        // inside the view.
        QWheelEvent event(QPointF(at), QPointF(v->mapToGlobal(at)), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v, &event);
    }
    double FieldOfView() {
        // The horizontal field of view at the document's current zoom, in radians (it is compared
        // with 2π/3 below). It dereferences the view renderer, so it needs one.
        return Locked([&] { return doc().GetViewRenderer()->HorizontalFieldOfViewAt(doc().Zoom()); });
    }

    // Declared before frame, so it is destroyed after frame: the window, and whatever it holds
    // from dialog.Function(), goes first.
    FakeLensDialog dialog;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(ViewNavigationTest, HoldingTheTurnButtonsTurnsTheViewUntilReleased) {
    Open(3);
    struct Case {
        int id;
        double (COskerraDoc::*value)() const;
        int direction;
    };
    // Left turns the azimuth up, right down; up raises the elevation.
    const Case cases[] = {{1005, &COskerraDoc::Pan, +1}, {1007, &COskerraDoc::Pan, -1}, {1006, &COskerraDoc::Tilt, +1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The member pointer picks Pan or Tilt for each button, so one loop covers all three
        // buttons.
        const double before = Locked([&] { return (doc().*c.value)(); });
        const QImage shownBefore = frame->ClientArea()->grab().toImage();
        // Pressing and holding starts the motion; the wait below needs a change of more than 0.05
        // rad before the release.
        QTest::mousePress(button(c.id), Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return std::abs(Locked([&] { return (doc().*c.value)(); }) - before) > 0.05; }, kBound));
        QTest::mouseRelease(button(c.id), Qt::LeftButton);
        // The release clears both speeds at once, before the motion thread's next frame.
        EXPECT_EQ(view()->Motion().horizontal.continuous, 0);
        EXPECT_EQ(view()->Motion().vertical.continuous, 0);
        // A frame under way at the release can still move the view, so the end position is taken
        // once the readings stop changing.
        const double stopped = Settled([&] { return Locked([&] { return (doc().*c.value)(); }); });
        double moved = stopped - before;
        // remainder maps the difference into [−π, π], so a turn across the wrap still shows as a
        // small signed angle.
        if (c.value == &COskerraDoc::Pan) moved = std::remainder(moved, 2 * M_PI);  // the azimuth wraps
        EXPECT_GT(moved * c.direction, 0.05);
        PumpFor(300);
        // Exact equality: 300 ms later, no frame has moved the view at all.
        EXPECT_EQ(Locked([&] { return (doc().*c.value)(); }), stopped) << "the view moved on after the release";
        // The window shows the new direction and the document remembers it for saving.
        EXPECT_NE(frame->ClientArea()->grab().toImage(), shownBefore);
        // The renderer's azimuth and the document's Pan must be the same value.
        EXPECT_EQ(Locked([&] { return doc().GetViewRenderer()->GetAzimuth(); }), Locked([&] { return doc().Pan(); }));
        EXPECT_TRUE(doc().IsModified());
    }
}

TEST_F(ViewNavigationTest, DraggingSetsSpeedsFromTheDistanceAndTheReleaseStopsThem) {
    Open(3);
    const QPoint origin(100, 80);
    struct Case {
        QPoint cursor;
        int horizontal;
        int vertical;
    };
    // The speeds come from origin − cursor through the drag rules: a quarter across and a half up.
    // (109, 71) is dx −9 and dy 9, giving −3 and 5. Each move replaces both speeds rather than
    // adding to them, since the second case goes from 1 straight to −1.
    const Case cases[] = {
        {{99, 80}, 1, 0},   // 1 px left turns left at once
        {{101, 80}, -1, 0}, // 1 px right
        {{100, 85}, 0, -3}, // 5 px down
        {{100, 75}, 0, 3},  // 5 px up
        {{92, 80}, 2, 0},   {{109, 71}, -3, 5},
    };
    SendMouse(QEvent::MouseButtonPress, origin, Qt::LeftButton, Qt::LeftButton);
    // The left press alone starts a drag, before any move.
    ASSERT_TRUE(view()->IsDragging());
    for (const Case& c : cases) {
        // Packs the cursor into one number, x * 1000 + y, to tell the cases apart.
        SCOPED_TRACE(c.cursor.x() * 1000 + c.cursor.y());
        SendMouse(QEvent::MouseMove, c.cursor, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(view()->Motion().horizontal.continuous, c.horizontal);
        EXPECT_EQ(view()->Motion().vertical.continuous, c.vertical);
    }
    // The release zeroes both speeds, whatever the last move set.
    SendMouse(QEvent::MouseButtonRelease, QPoint(109, 71), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view()->IsDragging());
    EXPECT_EQ(view()->Motion().horizontal.continuous, 0);
    EXPECT_EQ(view()->Motion().vertical.continuous, 0);
    // The right button does not drag.
    SendMouse(QEvent::MouseButtonPress, origin, Qt::RightButton, Qt::RightButton);
    SendMouse(QEvent::MouseMove, QPoint(50, 50), Qt::NoButton, Qt::RightButton);
    EXPECT_FALSE(view()->IsDragging());
    EXPECT_EQ(view()->Motion().horizontal.continuous, 0);
    SendMouse(QEvent::MouseButtonRelease, QPoint(50, 50), Qt::RightButton, Qt::NoButton);
}

TEST_F(ViewNavigationTest, OneWheelNotchZoomsForOneTickAndSeveralDoNotZoomLonger) {
    Open(3);
    struct Case {
        int notches;
    };
    for (const Case& c : {Case{1}, Case{4}}) {
        SCOPED_TRACE(c.notches);
        const double before = Locked([&] { return doc().Zoom(); });
        // Counts the wheel timer's timeouts from this wheel turn on.
        QSignalSpy ticks(view()->WheelTimer(), &QTimer::timeout);
        Wheel(c.notches);
        // The first tick runs at once.
        EXPECT_EQ(view()->Motion().zoom.continuous, oskerra::kWheelZoomSpeed);
        EXPECT_TRUE(view()->WheelTicking());
        ASSERT_TRUE(PumpUntil([&] { return !view()->WheelTicking(); }, kBound));
        // Once the ticking stops, the zoom speed is back to 0 and no notch is pending.
        EXPECT_EQ(view()->Motion().zoom.continuous, 0);
        EXPECT_EQ(view()->PendingWheelSteps(), 0);
        // The first zoom applied as asked drops the remaining notches: the next tick stops.
        EXPECT_LT(ticks.count(), c.notches == 1 ? 2 : c.notches);
        // Positive notches raise the document's zoom value.
        EXPECT_GT(Settled([&] { return Locked([&] { return doc().Zoom(); }); }), before);
    }
}

TEST_F(ViewNavigationTest, TheWheelTurnedOverTheControlBarZoomsTheViewToo) {
    Open(3);
    // The event goes to the control bar, not the view. −120 is one notch down, and it must still
    // start the view's ticking with the negative wheel speed.
    QWidget* bar = frame->ControlBar();
    const QPoint at(2, 2);
    QWheelEvent event(QPointF(at), QPointF(bar->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &event);
    EXPECT_EQ(view()->Motion().zoom.continuous, -oskerra::kWheelZoomSpeed);
    EXPECT_TRUE(view()->WheelTicking());
    ASSERT_TRUE(PumpUntil([&] { return !view()->WheelTicking(); }, kBound));
}

TEST_F(ViewNavigationTest, ZoomingOutStopsAt120DegreesAndTheWheelThenCountsItsNotchesDown) {
    Open(3);
    // A zoom speed of −2 widens the view up to the renderer's limit; RunToLimit returns once the
    // zoom value stops changing.
    view()->SetZoomSpeed(-2, false);
    RunToLimit([&] { return Locked([&] { return doc().Zoom(); }); });
    view()->SetZoomSpeed(0, false);
    // The speed goes back to 0 first, so the settled value is the widest zoom.
    const double widest = Settled([&] { return Locked([&] { return doc().Zoom(); }); });
    // 2π/3 rad is 120°; the lower bound, 0.85 of it, shows that the limit was actually approached.
    EXPECT_LE(FieldOfView(), 2 * M_PI / 3 + 1e-9);
    EXPECT_GT(FieldOfView(), 2 * M_PI / 3 * 0.85);  // it did get close

    // At the limit no zoom is applied, so the notches are spent one tick each.
    QSignalSpy ticks(view()->WheelTimer(), &QTimer::timeout);
    // Three notches down: since no zoom is applied at the limit, each timer tick spends only one
    // notch, so there are exactly three timeouts.
    Wheel(-3);
    ASSERT_TRUE(PumpUntil([&] { return !view()->WheelTicking(); }, kBound));
    EXPECT_EQ(ticks.count(), 3);
    // Exact equality: not one of those ticks changed the zoom.
    EXPECT_EQ(Locked([&] { return doc().Zoom(); }), widest);
}

TEST_F(ViewNavigationTest, AnOrdinaryPictureMagnifiesWithin1To20AndScrollsToItsEdges) {
    Open(0);
    // The expectations take this picture as 400 by 300 pixels; the window's right and bottom edges
    // end there.
    const int sw = 400, sh = 300;
    // Speed 40 drives the magnification up to its upper bound, near 20.
    view()->SetZoomSpeed(40, false);
    RunToLimit([&] { return Locked([&] { return doc().GetPlainMagnification(); }); });
    EXPECT_NEAR(Locked([&] { return doc().GetPlainMagnification(); }), 20, 0.5);
    EXPECT_EQ(view()->PendingWheelSteps(), 0);

    // Turning left shows more of the left: the window's x runs down to 0, turning right up to the edge.
    view()->SetHorizontalSpeed(20, false);
    RunToLimit([&] { return Locked([&] { return doc().Window(); }).x; });
    EXPECT_EQ(Locked([&] { return doc().Window(); }).x, 0);
    // A negative speed moves the window the other way, until its right edge meets the picture's
    // width of 400.
    view()->SetHorizontalSpeed(-20, false);
    RunToLimit([&] { return Locked([&] { return doc().Window(); }).x; });
    EXPECT_EQ(Locked([&] { return doc().Window(); }).x + Locked([&] { return doc().Window(); }).width, sw);
    // A vertical speed of −20 moves the window down until its bottom edge meets the height of 300.
    view()->SetVerticalSpeed(-20, false);
    RunToLimit([&] { return Locked([&] { return doc().Window(); }).y; });
    EXPECT_EQ(Locked([&] { return doc().Window(); }).y + Locked([&] { return doc().Window(); }).height, sh);
    // Stops the scrolling before zooming out, so only the magnification changes below.
    view()->StopAllSpeeds();

    // A speed of −10 brings the magnification down to its lower bound of 1.
    view()->SetZoomSpeed(-10, false);
    RunToLimit([&] { return Locked([&] { return doc().GetPlainMagnification(); }); });
    EXPECT_NEAR(Locked([&] { return doc().GetPlainMagnification(); }), 1, 0.05);
    view()->SetZoomSpeed(0, false);
    // What the window shows is the rebuilt picture.
    const QImage shown = frame->ClientArea()->grab().toImage();
    // No white pixel is left anywhere in the client area.
    EXPECT_EQ(WhitePixels(shown), 0);
}

TEST_F(ViewNavigationTest, WideModeDisablesTheTurnButtonsAndDragging) {
    Open(3);
    // Buttons 1004 to 1009 start enabled on a perspective picture; 1013 switches wide mode on and
    // off.
    for (int id = 1004; id <= 1009; ++id) EXPECT_TRUE(button(id)->isEnabled()) << id;
    ASSERT_TRUE(button(1013)->isEnabled());
    QTest::mouseClick(button(1013), Qt::LeftButton);
    ASSERT_TRUE(doc().IsWideMode());
    EXPECT_NE(doc().GetWideViewRenderer(), nullptr);
    EXPECT_EQ(doc().GetViewRenderer(), nullptr);
    // In wide mode all six buttons are disabled, while 1013 stays enabled so the mode can be left.
    for (int id = 1004; id <= 1009; ++id) EXPECT_FALSE(button(id)->isEnabled()) << id;
    EXPECT_TRUE(button(1013)->isEnabled());
    EXPECT_EQ(WhitePixels(frame->ClientArea()->grab().toImage()), 0);  // the strip is shown

    // In wide mode, a left press and a move start no drag and set no speed.
    SendMouse(QEvent::MouseButtonPress, QPoint(100, 80), Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, QPoint(60, 40), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(view()->IsDragging());
    EXPECT_EQ(view()->Motion().horizontal.continuous, 0);
    SendMouse(QEvent::MouseButtonRelease, QPoint(60, 40), Qt::LeftButton, Qt::NoButton);

    // And back: the perspective view is built again where it looked before.
    QTest::mouseClick(button(1013), Qt::LeftButton);
    EXPECT_FALSE(doc().IsWideMode());
    // Leaving the mode swaps the renderers back: the perspective one exists again and the wide one
    // is gone.
    EXPECT_NE(doc().GetViewRenderer(), nullptr);
    EXPECT_EQ(doc().GetWideViewRenderer(), nullptr);
    EXPECT_TRUE(button(1005)->isEnabled());
}

TEST_F(ViewNavigationTest, ASetterThatCannotGetTheFrameMutexStillStoresItsSpeed) {
    Open(3);
    // The test holds frameMutex on this thread while the setter runs. The setter, called with
    // true, must return without the mutex and still store the speed.
    view()->Motion().frameMutex.Lock();
    view()->SetHorizontalSpeed(20, true);
    view()->Motion().frameMutex.Unlock();
    EXPECT_EQ(view()->Motion().horizontal.continuous, 20);
    // And the motion thread acts on it once the mutex is free.
    const double before = Locked([&] { return doc().Pan(); });
    // Once the mutex is unlocked, the motion thread's frames pick up the stored speed and the pan
    // changes.
    EXPECT_TRUE(PumpUntil([&] { return Locked([&] { return doc().Pan(); }) != before; }, kBound));
    view()->SetHorizontalSpeed(0, false);
}

TEST_F(ViewNavigationTest, DestroyingTheWindowWhileTheViewMovesEndsPromptly) {
    Open(3);
    view()->SetHorizontalSpeed(20, false);
    const double before = Locked([&] { return doc().Pan(); });
    ASSERT_TRUE(PumpUntil([&] { return Locked([&] { return doc().Pan(); }) != before; }, kBound));
    // Timed from just before the window is destroyed, while the view is still turning at speed 20.
    const auto start = std::chrono::steady_clock::now();
    // Destroys the main window together with its view and the motion thread that is moving it; the
    // bound is 5 s.
    frame.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
