// The main window's view: shows the document's current screen picture and lets the user look
// around in it with the control bar's hold buttons, by dragging with the left button and with the
// wheel, switch a lens panorama between the perspective view and the wide strip, and print. The
// user-interface thread only records speeds; the view's motion thread (view_motion_thread.h)
// applies them and asks for each finished frame to be painted.
#pragma once

#include "snapshot_binding.h"
#include "view_motion_state.h"
#include "view_printing.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class COskerraDoc;

namespace oskerra {

class ViewMotionThread;

struct ViewOptions {
    // Where the snapshot library is looked for (SnapShotSearchFolders); without a list the view does
    // not bind it.
    std::optional<std::vector<std::string>> snapshotFolders;
    PrintDialogs printDialogs = StandardPrintDialogs();
};

class COskerraView : public QWidget {
    Q_OBJECT
public:
    // Creation binds the snapshot library and starts the motion thread.
    COskerraView(COskerraDoc& document, QWidget* parent, ViewOptions options = {});
    // Stops the motion thread (within kMotionThreadStopWait) before anything it uses goes.
    ~COskerraView() override;

    // Speeds, set on the user-interface thread under the command and frame mutexes (bounded waits;
    // a wait that runs out does not stop the speed from being set). `oneShot` also applies the
    // value on the very next frame. Setting 0 marks the document modified.
    void SetHorizontalSpeed(int speed, bool oneShot);
    void SetVerticalSpeed(int speed, bool oneShot);
    void SetZoomSpeed(int speed, bool oneShot);
    void StopAllSpeeds();

    // The wheel: `delta` in eighths of a degree (120 a notch). The notches are added to the
    // pending wheel steps and one tick runs at once; further ticks follow every 125 ms.
    void WheelZoom(int delta);
    void WheelTick();
    bool WheelTicking() const { return wheelTimer_.isActive(); }
    QTimer* WheelTimer() { return &wheelTimer_; }
    int PendingWheelSteps() const { return motion_->wheelSteps; }

    // Command 1013: switches a lens panorama between the perspective view and the wide strip.
    void ToggleWideMode();
    // The commands the view handles (1013, print 57607, print preview 57609); false for others.
    bool OnCommand(int commandId);

    // Builds the document's screen picture anew at the view's size (a new picture, or resizing).
    void Rebuild();
    // What the view shows now, the right way up; null when nothing (a white view).
    QImage CurrentPicture();

    // Holds both mutexes while the document is changed from outside the view (a new picture), so
    // the motion thread never moves a renderer that is being replaced.
    [[nodiscard]] std::unique_ptr<ViewCommandLock> LockForDocumentChange() {
        return std::make_unique<ViewCommandLock>(*motion_);
    }

    bool IsDragging() const { return dragging_; }
    int Fps() const { return motion_->fps; }
    ViewMotionState& Motion() { return *motion_; }
    const SnapShotBinding& SnapShot() const { return snapshot_; }

signals:
    // The document's mode or pictures changed through the view (wide mode): enabling follows.
    void documentViewChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void SetSpeed(MotionAxis& axis, int speed, bool oneShot);
    void RebuildUnlocked();
    void PaintRequested();
    QImage PictureUnlocked() const;
    // The same into paintPicture_, for painting.
    void PaintPictureUnlocked();

    COskerraDoc& document_;
    ViewOptions options_;
    std::shared_ptr<ViewMotionState> motion_;
    SnapShotBinding snapshot_;
    QTimer wheelTimer_;
    bool dragging_ = false;
    QPoint dragOrigin_;
    bool paintLocked_ = false;  // a paint request already holds both mutexes
    QImage paintPicture_;       // what the last paint showed
    std::unique_ptr<ViewMotionThread> thread_;
};

}  // namespace oskerra
