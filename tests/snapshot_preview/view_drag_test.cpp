// Looking around inside the frame: the speeds a drag sets, Ctrl zooming the live view through the
// motion thread, and wide view, where only the handles work.
#include "preview_fixture.h"

namespace snapshot_test {
namespace {

// Adds nothing to PreviewTest. It exists so that these tests group under their own suite name.
class ViewDragTest : public PreviewTest {};

// Each case presses at the frame centre with the given modifiers and moves by moveBy. It then
// expects these signs of the horizontal, vertical and zoom speeds while the button stays down.
struct DragCase {
    const char* name;
    QPoint moveBy;  // pointer − press point
    Qt::KeyboardModifiers modifiers;
    // Each sign is -1, 0 or +1 and is compared with the sign of the matching speed, not with its
    // size.
    int horizontalSign, verticalSign, zoomSign;
};

TEST_F(ViewDragTest, DraggingInsideTheFrameSetsSpeedsUntilReleased) {
    Open();
    // Pointer left gives a positive horizontal speed and pointer right a negative one. Pointer up
    // gives a positive vertical speed. The two Ctrl cases also move 10 px sideways yet expect
    // horizontal 0, so under Ctrl only the vertical move counts, and it counts as zoom.
    const DragCase cases[] = {
        {"pointer to the left turns left", QPoint(-40, 0), Qt::NoModifier, +1, 0, 0},
        {"pointer to the right turns right", QPoint(40, 0), Qt::NoModifier, -1, 0, 0},
        {"pointer up turns up", QPoint(0, -30), Qt::NoModifier, 0, +1, 0},
        {"pointer down turns down", QPoint(0, 30), Qt::NoModifier, 0, -1, 0},
        {"Ctrl, pointer up zooms in", QPoint(10, -90), Qt::ControlModifier, 0, 0, +1},
        {"Ctrl, pointer down zooms out", QPoint(10, 90), Qt::ControlModifier, 0, 0, -1},
    };
    // Reduces a speed to its direction. For example, sign(-7) = 0 - 1 = -1 and sign(0) = 0, so the
    // size of a speed never matters here.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint from = FrameCentre();
        QTest::mousePress(preview_, Qt::LeftButton, c.modifiers, from);
        // A press inside the frame starts the view drag and grabs the mouse. Moves that leave the
        // widget still reach the preview while the button is held.
        EXPECT_TRUE(preview_->ViewDragActive());
        EXPECT_EQ(QWidget::mouseGrabber(), preview_);
        MoveMouse(preview_, from + c.moveBy, Qt::LeftButton, c.modifiers);
        const snapshot::MotionSpeeds during = preview_->Speeds();
        EXPECT_EQ(sign(during.horizontal), c.horizontalSign);
        EXPECT_EQ(sign(during.vertical), c.verticalSign);
        EXPECT_EQ(sign(during.zoom), c.zoomSign);

        // Releasing must zero all three speeds and give up the grab. Otherwise the view would keep
        // turning after the drag ends.
        QTest::mouseRelease(preview_, Qt::LeftButton, c.modifiers, from + c.moveBy);
        const snapshot::MotionSpeeds after = preview_->Speeds();
        EXPECT_EQ(after.horizontal, 0);
        EXPECT_EQ(after.vertical, 0);
        EXPECT_EQ(after.zoom, 0);
        EXPECT_FALSE(preview_->ViewDragActive());
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        PumpFor(50);  // let a one-shot step be used up before the next case
    }
}

TEST_F(ViewDragTest, CtrlDraggingZoomsTheLiveViewThroughTheMotionThread) {
    Open();
    struct ZoomCase {
        const char* name;
        int moveY;
        bool zoomsIn;
    };
    // Moves of 128 px up and 128 px down give one zoom-in case and one zoom-out case.
    const ZoomCase cases[] = {{"up zooms in", -128, true}, {"down zooms out", 128, false}};
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double start = LiveZoom();
        ASSERT_GT(start, 0.0);
        const QPoint from = FrameCentre();
        QTest::mousePress(preview_, Qt::LeftButton, Qt::ControlModifier, from);
        MoveMouse(preview_, from + QPoint(0, c.moveY), Qt::LeftButton, Qt::ControlModifier);
        // The live zoom is polled until it has changed by more than 5 %. From a start of 2.0 it
        // must pass 2.1 going in, or fall below about 1.905 going out. PumpUntil gives false if
        // that never happens.
        const bool moved = PumpUntil([&] { return c.zoomsIn ? LiveZoom() > start * 1.05 : LiveZoom() < start / 1.05; });
        // The release comes before the check, so a failed case still lets go of the drag before
        // the next one starts.
        QTest::mouseRelease(preview_, Qt::LeftButton, Qt::ControlModifier, from + QPoint(0, c.moveY));
        EXPECT_TRUE(moved) << "zoom stayed near " << LiveZoom() << " from " << start;
        // Released: the view comes to rest.
        PumpFor(100);
        // After 100 ms the zoom is read and then read again 150 ms later. The two values must be
        // exactly equal, which shows that no motion continues once the button is up.
        const double rest = LiveZoom();
        PumpFor(150);
        EXPECT_DOUBLE_EQ(LiveZoom(), rest);
    }
}

TEST_F(ViewDragTest, InWideViewDraggingTheViewDoesNothingButTheHandlesWork) {
    // Set before Open so the preview starts in wide view.
    job_->layout.wideView = true;
    Open();
    const double zoom = LiveZoom();
    const QPoint from = FrameCentre();
    // In wide view even a Ctrl press inside the frame starts no drag and takes no mouse grab.
    QTest::mousePress(preview_, Qt::LeftButton, Qt::ControlModifier, from);
    EXPECT_FALSE(preview_->ViewDragActive());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    MoveMouse(preview_, from + QPoint(-50, -80), Qt::LeftButton, Qt::ControlModifier);
    const snapshot::MotionSpeeds speeds = preview_->Speeds();
    EXPECT_EQ(speeds.horizontal, 0);
    EXPECT_EQ(speeds.vertical, 0);
    EXPECT_EQ(speeds.zoom, 0);
    // The one-shot zoom is checked as well, so a single step cannot slip through either.
    EXPECT_EQ(speeds.oneShotZoom, 0);
    QTest::mouseRelease(preview_, Qt::LeftButton, Qt::ControlModifier, from + QPoint(-50, -80));
    PumpFor(100);
    EXPECT_DOUBLE_EQ(LiveZoom(), zoom);

    const snapshot::PixelRect before = Frame();
    // The handles still work in wide view. Dragging the bottom-right handle by (-30, -20) must
    // move the right and bottom edges by exactly those pixels.
    const QPoint handle = HandleCentre(snapshot::kHandleBottomRight);
    QTest::mousePress(preview_, Qt::LeftButton, Qt::NoModifier, handle);
    MoveMouse(preview_, handle + QPoint(-30, -20), Qt::LeftButton);
    QTest::mouseRelease(preview_, Qt::LeftButton, Qt::NoModifier, handle + QPoint(-30, -20));
    EXPECT_EQ(Frame().right, before.right - 30);
    EXPECT_EQ(Frame().bottom, before.bottom - 20);
    PumpFor(30);
    // After a short pump the dialog has received exactly one frame-resized message for the
    // finished handle drag.
    EXPECT_EQ(dialog_->Count(snapshot::kMsgFrameResized), 1u);
}

TEST_F(ViewDragTest, AnOrdinaryPictureScrollsWhenDragged) {
    // A 150000 × 100000 picture, opened in the plain mode.
    job_->layout.pictureWidth = 150000;
    job_->layout.pictureHeight = 100000;
    Open(/*plain=*/true);
    int startLeft = 0;
    {
        // The plain fields are shared with the motion thread, so they are changed only under the
        // job mutex. The lock waits at most one second.
        TimedLock lock(job_->mutex, std::chrono::milliseconds(1000));
        // Magnified twice and in the middle of the picture, so that it can move both ways.
        job_->plainWidth /= 2;
        job_->plainHeight /= 2;
        // The view is centred in the 640 × 480 area. For example, a plainWidth of 400 gives a left
        // of (640 - 400) / 2 = 120. The top is clamped at 0 when the halved height is still taller
        // than 480.
        job_->plainLeft = startLeft = (640 - job_->plainWidth) / 2;
        job_->plainTop = std::max(0, (480 - job_->plainHeight) / 2);
    }
    const QPoint from = FrameCentre();
    QTest::mousePress(preview_, Qt::LeftButton, Qt::NoModifier, from);
    MoveMouse(preview_, from + QPoint(-60, 0), Qt::LeftButton);  // pointer left: the view turns left
    // The check locks on each poll, because the motion thread writes plainLeft. Moving the pointer
    // left must lower plainLeft below its start.
    const bool moved = PumpUntil([&] {
        TimedLock lock(job_->mutex, std::chrono::milliseconds(1000));
        return job_->plainLeft < startLeft;
    });
    QTest::mouseRelease(preview_, Qt::LeftButton, Qt::NoModifier, from + QPoint(-60, 0));
    EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace snapshot_test
