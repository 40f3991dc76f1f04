// The paper preview of the snapshot dialog: the chosen sheet at the preview scale on a desk, its
// printable area, and the picture frame with the live view inside. Dragging a corner handle resizes
// the picture on the paper (written back into the job in micrometres); dragging inside the frame
// looks around (with Ctrl: zooms). A motion thread of its own applies the speeds to the live view at
// a paced frame rate and asks the window to show each changed frame.
//
// Threads: every member function is called on the user-interface thread. The speeds and everything
// in the job are guarded by the job's mutex, which the motion thread only ever tries.
#pragma once

#include "core/snapshot_job.h"
#include "window_message.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <string>

namespace snapshot {

// Posted to the dialog (the preview's parent) when a corner drag ended with the pointer somewhere
// other than where it was pressed: the picture's size on the paper changed.
inline constexpr unsigned kMsgFrameResized = kWmApp + 1002;  // 33770
// The motion thread's request to show a changed frame (handled by the preview itself).
inline constexpr unsigned kMsgPreviewFrameReady = 34372;

class PreviewMotionThread;
struct PreviewGeometry;

class CPaperPreview : public QWidget {
    Q_OBJECT
public:
    // Hot handle values.
    enum Handle : int { kHandleNone = 0, kHandleTopLeft = 2, kHandleTopRight = 3, kHandleBottomLeft = 4, kHandleBottomRight = 5 };
    static constexpr int kHandleSize = 16;

    // `job` belongs to the dialog and must outlive the preview; `dialog` receives kMsgFrameResized
    // and becomes the parent. The motion thread starts here.
    CPaperPreview(SnapshotJob& job, QWidget* dialog);
    // Stops the motion thread (bounded wait) before anything it uses goes away.
    ~CPaperPreview() override;

    // Recomputes paper, printable area and frame from the job's layout (after a change of paper,
    // orientation, scale, size or position, or of the window's size) and repaints.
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
    QRect PaperRect() const;
    QRect PrintableRect() const;
    QRect FrameRect() const;
    int HotHandle() const { return hotHandle_; }
    bool CornerDragActive() const { return cornerHandle_ != kHandleNone; }
    bool ViewDragActive() const { return viewDrag_; }
    // The frame rate the motion thread measured last.
    int MeasuredFps() const;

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

    int HandleAt(const QPoint& point) const;
    QRect HandleRect(int handle) const;
    void MoveCorner(const QPoint& pointer);
    void DragView(const QPoint& pointer, Qt::KeyboardModifiers modifiers);
    void SetSpeed(int axis, int speed, bool oneShot);
    void TakeLiveFrame();
    void RenderBuffer();

    SnapshotJob& job_;
    QWidget* dialog_;
    std::unique_ptr<PreviewGeometry> geometry_;
    int dpiX_ = 0, dpiY_ = 0;  // 0: the screen's

    // Speeds [horizontal, vertical, zoom], guarded by the job's mutex.
    int oneShot_[3] = {0, 0, 0};
    int continuous_[3] = {0, 0, 0};

    int hotHandle_ = kHandleNone;
    int cornerHandle_ = kHandleNone;  // the handle of the corner drag, none when no corner drag
    QPoint pressPoint_;
    QPoint pressOffset_;  // the press point less the handle square's top-left corner
    bool viewDrag_ = false;

    QImage liveImage_;    // the framed view as last shown, the right way up
    QPixmap buffer_;      // the paint buffer
    bool bufferStale_ = true;

    std::unique_ptr<PreviewMotionThread> motion_;
};

}  // namespace snapshot
