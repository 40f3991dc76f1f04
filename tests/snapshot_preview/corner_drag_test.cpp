// Resizing the picture on the paper by its corner handles, through the real widget: where the
// frame stops, what reaches the job and the dialog, and which handle is hot.
#include "preview_fixture.h"

#include <QImage>

#include <functional>

namespace snapshot_test {
namespace {

using snapshot::PixelRect;
using snapshot::PreviewGeometry;

// Every test in this fixture starts from the default layout with the picture rectangle below
// written into the job before Open(), so the first Relayout places the frame from these values.
class CornerDragTest : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        // A picture well inside the printable part of the sheet, so that every corner can move both ways.
        job_->layout.pictureX = 100000;
        // The layout is in micrometres, as the 30 000 for 3 cm below shows: the picture starts 100
        // mm across and 80 mm down, and is 120 mm by 90 mm.
        job_->layout.pictureY = 80000;
        job_->layout.pictureWidth = 120000;
        job_->layout.pictureHeight = 90000;
        // Open() must come after the layout is set, since it prepares the job and lays the frame
        // out from it.
        Open();
    }

    // Presses on `handle`, moves to `to` and releases there.
    void DragHandle(int handle, QPoint to) {
        // Pressing at the handle's centre makes the press land on the handle square rather than
        // the frame; a failed ASSERT here returns only from this helper, not from the test.
        const QPoint from = HandleCentre(handle);
        QTest::mousePress(preview_, Qt::LeftButton, Qt::NoModifier, from);
        ASSERT_TRUE(preview_->CornerDragActive());
        // The move carries the held left button, so the preview sees a drag rather than a hover.
        MoveMouse(preview_, to, Qt::LeftButton);
        QTest::mouseRelease(preview_, Qt::LeftButton, Qt::NoModifier, to);
        EXPECT_FALSE(preview_->CornerDragActive());
    }
};

// `target` computes the release point from the geometry and the frame before the drag; `check`
// compares the frames before and after.
struct CornerCase {
    const char* name;
    int handle;
    std::function<QPoint(const PreviewGeometry&, const PixelRect& frame)> target;
    std::function<void(const PreviewGeometry&, const PixelRect& before, const PixelRect& after)> check;
};

// The first two cases pull a corner past the opposite one; the other four pull it off the paper in
// each direction.
TEST_F(CornerDragTest, CornersStopAtTheMinimumFrameAndInsideThePrintableArea) {
    const CornerCase cases[] = {
        {"top left past the bottom right stops at the 30 mm frame", snapshot::kHandleTopLeft,
         [](const PreviewGeometry&, const PixelRect& f) { return QPoint(f.right + 150, f.bottom + 150); },
         [](const PreviewGeometry& g, const PixelRect& before, const PixelRect& after) {
             // The corner opposite the dragged one stays anchored, so the frame collapses onto it
             // at the minimum size.
             EXPECT_EQ(after.Width(), g.minimumFrameWidth);
             EXPECT_EQ(after.Height(), g.minimumFrameHeight);
             EXPECT_EQ(after.right, before.right);
             EXPECT_EQ(after.bottom, before.bottom);
         }},
        {"bottom right past the top left stops at the 30 mm frame", snapshot::kHandleBottomRight,
         [](const PreviewGeometry&, const PixelRect& f) { return QPoint(f.left - 150, f.top - 150); },
         [](const PreviewGeometry& g, const PixelRect& before, const PixelRect& after) {
             EXPECT_EQ(after.Width(), g.minimumFrameWidth);
             EXPECT_EQ(after.Height(), g.minimumFrameHeight);
             EXPECT_EQ(after.left, before.left);
             EXPECT_EQ(after.top, before.top);
         }},
        {"bottom right beyond the printable area stops one pixel inside", snapshot::kHandleBottomRight,
         [](const PreviewGeometry& g, const PixelRect&) { return QPoint(g.paper.right + 40, g.paper.bottom + 40); },
         [](const PreviewGeometry& g, const PixelRect&, const PixelRect& after) {
             // The clamp leaves the edge one pixel inside the printable rectangle, not on its
             // border.
             EXPECT_EQ(after.right, g.printable.right - 1);
             EXPECT_EQ(after.bottom, g.printable.bottom - 1);
         }},
        {"top left beyond the printable area stops one pixel inside", snapshot::kHandleTopLeft,
         [](const PreviewGeometry& g, const PixelRect&) { return QPoint(g.paper.left - 40, g.paper.top - 40); },
         [](const PreviewGeometry& g, const PixelRect&, const PixelRect& after) {
             EXPECT_EQ(after.left, g.printable.left + 1);
             EXPECT_EQ(after.top, g.printable.top + 1);
         }},
        {"top right beyond the printable area stops one pixel inside", snapshot::kHandleTopRight,
         [](const PreviewGeometry& g, const PixelRect&) { return QPoint(g.paper.right + 40, g.paper.top - 40); },
         [](const PreviewGeometry& g, const PixelRect&, const PixelRect& after) {
             EXPECT_EQ(after.right, g.printable.right - 1);
             EXPECT_EQ(after.top, g.printable.top + 1);
         }},
        {"bottom left beyond the printable area stops one pixel inside", snapshot::kHandleBottomLeft,
         [](const PreviewGeometry& g, const PixelRect&) { return QPoint(g.paper.left - 40, g.paper.bottom + 40); },
         [](const PreviewGeometry& g, const PixelRect&, const PixelRect& after) {
             EXPECT_EQ(after.left, g.printable.left + 1);
             EXPECT_EQ(after.bottom, g.printable.bottom - 1);
         }},
    };
    // The start is taken once, so that each case resets the job to it instead of inheriting the
    // previous case's result.
    const snapshot::LayoutSettings start = Layout();
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The lock is timed because the preview's own thread may be holding the job's mutex.
            TimedLock lock(job_->mutex, std::chrono::milliseconds(1000));
            job_->layout = start;
        }
        // Without this Relayout the frame would still show the previous case's result.
        preview_->Relayout();
        const PreviewGeometry geometry = preview_->Geometry();
        const PixelRect before = Frame();
        DragHandle(c.handle, c.target(geometry, before));
        c.check(geometry, before, Frame());

        // What was written into the job lays the frame out again exactly where it was left.
        preview_->Relayout();
        EXPECT_EQ(preview_->Geometry().frame, Frame());
        const snapshot::LayoutSettings after = Layout();
        // This proves the drag wrote back into the job: at least one dimension must differ from
        // the start.
        EXPECT_TRUE(after.pictureWidth != start.pictureWidth || after.pictureHeight != start.pictureHeight);
    }
}

TEST_F(CornerDragTest, TheSmallestFrameIsThreeCentimetresInTheJob) {
    const PixelRect before = Frame();
    DragHandle(snapshot::kHandleTopLeft, QPoint(before.right + 300, before.bottom + 300));
    // One screen pixel at the preview's scale, in micrometres: the write-back is exact to that.
    const int scale = preview_->Geometry().scale;
    // 25 400 µm per inch over 96 dots gives about 264.6 µm per pixel, divided by scale/1000; for a
    // scale of 1000 that is 264, plus 1 for the truncation, so 265 µm.
    const int pixelUm = 25400 * 1000 / (96 * scale) + 1;
    EXPECT_NEAR(Layout().pictureWidth, 30000, pixelUm);
    EXPECT_NEAR(Layout().pictureHeight, 30000, pixelUm);
}

struct PressCase {
    const char* name;
    bool onHandle;  // else inside the frame (a view drag)
    bool wander;    // the pointer goes elsewhere on the way
    QPoint moveBy;
    // The expected number of kMsgFrameResized messages for the case.
    std::size_t resizedMessages;
};

// The third case shows that whether the pointer moved is judged by the release point against the
// press point, not by the path taken in between.
TEST_F(CornerDragTest, OnlyACornerDragThatMovedTellsTheDialog) {
    const PressCase cases[] = {
        {"corner pressed and released in place", true, false, QPoint(0, 0), 0},
        {"corner dragged and released elsewhere", true, true, QPoint(-25, -18), 1},
        {"corner dragged out and back to the press point", true, true, QPoint(0, 0), 0},
        {"view dragged", false, true, QPoint(-25, -18), 0},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are cleared per case so that counts do not carry over.
        dialog_->messages.clear();
        const QPoint from = c.onHandle ? HandleCentre(snapshot::kHandleBottomRight) : FrameCentre();
        QTest::mousePress(preview_, Qt::LeftButton, Qt::NoModifier, from);
        if (c.wander) {
            MoveMouse(preview_, from + QPoint(30, 30), Qt::LeftButton);
            MoveMouse(preview_, from + c.moveBy, Qt::LeftButton);
        }
        QTest::mouseRelease(preview_, Qt::LeftButton, Qt::NoModifier, from + c.moveBy);
        // The message arrives asynchronously, so events are pumped before counting.
        PumpFor(30);  // the message is posted
        EXPECT_EQ(dialog_->Count(snapshot::kMsgFrameResized), c.resizedMessages);
        // Equal totals mean the release posted nothing besides the resize message.
        EXPECT_EQ(dialog_->messages.size(), c.resizedMessages);
    }
}

TEST_F(CornerDragTest, AHandleUnderThePointerIsHotAndHoldsTheMouse) {
    for (int handle : {snapshot::kHandleTopLeft, snapshot::kHandleTopRight, snapshot::kHandleBottomLeft,
                       snapshot::kHandleBottomRight}) {
        SCOPED_TRACE(handle);
        const snapshot::PixelRect square = snapshot::HandleRectangle(Frame(), handle);
        // A point a few pixels inside the handle square, read before hovering, as the reference
        // for its unlit look.
        const QPoint face(square.left + 4, square.top + 5);
        const QRgb coldColour = preview_->grab().toImage().pixel(face);

        MoveMouse(preview_, HandleCentre(handle));
        EXPECT_EQ(preview_->HotHandle(), handle);
        // Hovering alone grabs the mouse, with no button pressed.
        EXPECT_EQ(QWidget::mouseGrabber(), preview_);
        EXPECT_EQ(preview_->cursor().shape(), Qt::ArrowCursor);  // the plain arrow, even on a handle
        // Repainted lit: the hot handle is amber, the others are grey-white.
        const QRgb hotColour = preview_->grab().toImage().pixel(face);
        EXPECT_NE(hotColour, coldColour);
        // Amber shows as red well above blue; grey-white has red and blue close together.
        EXPECT_GT(qRed(hotColour), qBlue(hotColour) + 60);
        EXPECT_LT(std::abs(qRed(coldColour) - qBlue(coldColour)), 40);

        MoveMouse(preview_, FrameCentre());
        EXPECT_EQ(preview_->HotHandle(), snapshot::kHandleNone);
        // Moving off the handle releases both the hot state and the grab.
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        // The unlit handle is painted back exactly as before.
        EXPECT_EQ(preview_->grab().toImage().pixel(face), coldColour);
    }
}

TEST_F(CornerDragTest, TheFrameIsDarkenedWhileACornerIsDragged) {
    const QPoint inside(Frame().left + 10, Frame().top + 10);
    const QColor before = preview_->grab().toImage().pixelColor(inside);
    QTest::mousePress(preview_, Qt::LeftButton, Qt::NoModifier, HandleCentre(snapshot::kHandleBottomRight));
    // Grabbed while still pressed, with no move yet, so the darkening starts at the press itself.
    const QColor during = preview_->grab().toImage().pixelColor(inside);
    QTest::mouseRelease(preview_, Qt::LeftButton, Qt::NoModifier, HandleCentre(snapshot::kHandleBottomRight));
    // Black laid over at 96/255: each channel keeps about 159/255 of its value.
    for (auto channel : {&QColor::red, &QColor::green, &QColor::blue}) {
        // For example, a channel of 200 becomes 200·159/255 = 124 in integer arithmetic; the
        // margin of 3 allows for the painter's rounding.
        EXPECT_NEAR((during.*channel)(), (before.*channel)() * 159 / 255, 3);
    }
    // After the release the darkening is gone exactly.
    EXPECT_EQ(preview_->grab().toImage().pixelColor(inside), before);
}

}  // namespace
}  // namespace snapshot_test
