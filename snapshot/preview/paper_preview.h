// The paper preview of the snapshot dialog: the chosen sheet at the preview scale on a desk, its
// printable area, and the picture frame with the live view inside. Dragging a corner handle resizes
// the picture on the paper (written back into the job in micrometres); dragging inside the frame
// looks around (with Ctrl: zooms). A motion thread of its own applies the speeds to the live view at
// a paced frame rate and asks the window to show each changed frame.
//
// Threads: every member function is called on the user-interface thread. The speeds and everything
// in the job are guarded by the job's mutex, which the motion thread only ever tries.
#pragma once

#include "preview_geometry.h"
#include "preview_motion.h"
#include "snapshot_job.h"
#include "window_message.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace snapshot {

// Posted to the dialog (the preview's parent) when a corner drag ended with the pointer somewhere
// other than where it was pressed: the picture's size on the paper changed.
inline constexpr unsigned kMsgFrameResized = kWmApp + 1002;  // 33770
// The motion thread's request to show a changed frame (handled by the preview itself).
inline constexpr unsigned kMsgPreviewFrameReady = 34372;

class PreviewMotionThread;
namespace art {
struct ArtSet;
}

class CPaperPreview : public QWidget {
    Q_OBJECT
public:
    // `job` belongs to the dialog and must outlive the preview; `dialog` receives kMsgFrameResized
    // and becomes the parent. The motion thread starts here.
    CPaperPreview(SnapshotJob& job, QWidget* dialog);
    // Stops the motion thread (bounded wait) before anything it uses goes away.
    ~CPaperPreview() override;

    // Recomputes paper, printable area and frame from the job's layout (after a change of paper,
    // orientation, scale, size, position, unit, resolution or wide view; the window's own resizing
    // does it by itself), fits the live view to the frame and repaints.
    void Relayout();

    // Speeds of the framed view (positive: turn left, turn up, zoom in). Each waits at most
    // 1000 ms for the job's mutex, stores the continuous speed and, with `oneShot`, also a step to
    // apply once on the next frame. Without the mutex the speed is left as it was.
    void SetHorizontalSpeed(int speed, bool oneShot);
    void SetVerticalSpeed(int speed, bool oneShot);
    void SetZoomSpeed(int speed, bool oneShot);

    // The dots per inch the geometry uses (the screen's unless set; tests fix it).
    void SetScreenDpi(int dpiX, int dpiY);

    // What the window shows, for the dialog and for tests (window pixels).
    const PreviewGeometry& Geometry() const { return geometry_; }
    // The frame as shown: during a corner drag, where the drag has put it.
    const PixelRect& ShownFrame() const { return shownFrame_; }
    int HotHandle() const { return hotHandle_; }
    bool CornerDragActive() const { return cornerDrag_.handle != kHandleNone; }
    bool ViewDragActive() const { return viewDrag_; }
    // The frame rate the motion thread measured last.
    int MeasuredFps() const;
    // The speeds as the motion thread will find them (takes the job's mutex).
    MotionSpeeds Speeds() const;

signals:
    // The live view ran into its zoom limit (or an ordinary picture's magnification was applied
    // unchanged): the dialog stops its wheel timer. Emitted on the user-interface thread.
    void wheelTimerStopWanted();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class PreviewMotionThread;

    ScreenDpi Dpi() const;
    void SetHotHandle(int handle);
    void MoveCorner(const QPoint& pointer);
    void EndCornerDrag(const QPoint& pointer);
    void DragView(const QPoint& pointer, Qt::KeyboardModifiers modifiers);
    // Stores a speed into one of the pairs of `speeds_` under the job's mutex.
    void SetSpeed(int MotionSpeeds::*oneShotSlot, int MotionSpeeds::*continuousSlot, int speed, bool oneShot);
    // Gives the live view the frame's size in device pixels (job's mutex held by the caller).
    void FitLiveViewToFrame();
    QSize FrameDeviceSize() const;
    // Copies the live view's picture and angles for painting (takes the job's mutex).
    void TakeLiveFrame();
    // The whole panorama as a wide strip of the frame's size (job's mutex held).
    void TakeWideStrip();
    // Paints everything into the paint buffer (painting steps in paper_preview_paint.cpp).
    void RenderBuffer();
    void PaintDesk(class QPainter& painter) const;
    void PaintSheet(QPainter& painter) const;
    void PaintDimensions(QPainter& painter) const;
    void PaintFrame(QPainter& painter) const;
    void PaintFrameInfo(QPainter& painter) const;

    SnapshotJob& job_;
    QWidget* dialog_;
    PreviewGeometry geometry_;
    PixelRect shownFrame_;
    int dpiX_ = 0, dpiY_ = 0;  // 0: the screen's

    MotionSpeeds speeds_;  // guarded by the job's mutex; the motion thread applies them

    int hotHandle_ = kHandleNone;
    CornerDrag cornerDrag_;  // handle kHandleNone when no corner drag
    QPoint pressPoint_;
    bool viewDrag_ = false;
    bool dragMoved_ = false;

    // What the frame shows, copied under the job's mutex when the motion thread has a new frame.
    QImage liveImage_;  // the right way up
    QSize fittedSize_;
    Ref<WideView> wideStrip_;          // what the frame shows in wide view
    QSize wideStripSize_;
    const Panorama* wideStripPanorama_ = nullptr;  // the frame size an ordinary picture's window was last shaped for
    bool liveHasAngles_ = false;
    double liveAzimuth_ = 0, liveElevation_ = 0, liveHorizontalView_ = 0, liveVerticalView_ = 0;

    // Taken from the layout with the geometry.
    QString widthLabel_, heightLabel_;  // the dimension texts of the sheet
    bool wideView_ = false;             // no view drags: the frame shows the whole strip

    std::unique_ptr<art::ArtSet> art_;  // at the pixel ratio of the last painting
    QImage base_;    // desk, sheet and dimension lines: redrawn when the layout or the size changes
    bool baseStale_ = true;
    QImage buffer_;  // the paint buffer, at the screen's pixel ratio

    std::unique_ptr<PreviewMotionThread> motion_;
};

}  // namespace snapshot
