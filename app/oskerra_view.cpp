#include "oskerra_view.h"

#include "document/oskerra_doc.h"
#include "document_image.h"
#include "view_motion_rules.h"
#include "view_motion_thread.h"
#include "window_message.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace oskerra {

COskerraView::COskerraView(COskerraDoc& document, QWidget* parent, ViewOptions options)
    : QWidget(parent),
      document_(document),
      options_(std::move(options)),
      motion_(std::make_shared<ViewMotionState>()) {
    setObjectName("OskerraView");
    // Every pixel is painted by paintEvent: no erasing before it, which would flicker while moving.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setMouseTracking(true);
    wheelTimer_.setInterval(kWheelTickMs);
    connect(&wheelTimer_, &QTimer::timeout, this, &COskerraView::WheelTick);
    if (options_.snapshotFolders) snapshot_.Bind(this, *options_.snapshotFolders);
    update();
    thread_ = std::make_unique<ViewMotionThread>(motion_, document_, this);
}

COskerraView::~COskerraView() { thread_.reset(); }

void COskerraView::SetSpeed(MotionAxis& axis, int speed, bool oneShot) {
    {
        ViewCommandLock lock(*motion_);
        axis.continuous = speed;
        if (oneShot) axis.oneShot = speed;
    }
    if (speed == 0) {
        // The end of a motion is what a saved document or another view should follow.
        document_.SetModified(true);
        update();
    }
}

void COskerraView::SetHorizontalSpeed(int speed, bool oneShot) { SetSpeed(motion_->horizontal, speed, oneShot); }
void COskerraView::SetVerticalSpeed(int speed, bool oneShot) { SetSpeed(motion_->vertical, speed, oneShot); }
void COskerraView::SetZoomSpeed(int speed, bool oneShot) { SetSpeed(motion_->zoom, speed, oneShot); }

void COskerraView::StopAllSpeeds() {
    SetHorizontalSpeed(0, false);
    SetVerticalSpeed(0, false);
    SetZoomSpeed(0, false);
}

void COskerraView::WheelZoom(int delta) {
    motion_->wheelSteps += WheelNotches(delta);
    WheelTick();
    wheelTimer_.start();
}

void COskerraView::WheelTick() {
    // The motion thread may drop the pending steps at any moment; the count is taken in one step.
    int steps = motion_->wheelSteps.load();
    WheelTickStep tick{};
    int left = 0;
    do {
        left = steps;
        tick = TakeWheelTick(left);
    } while (!motion_->wheelSteps.compare_exchange_weak(steps, left));
    SetZoomSpeed(tick.zoomSpeed, false);
    if (!tick.keepTicking) wheelTimer_.stop();
}

void COskerraView::ToggleWideMode() {
    // Only a panorama has a strip to show.
    if (document_.LensType() == 0 || !document_.GetPanorama()) return;
    {
        ViewCommandLock lock(*motion_);
        document_.SetWideMode(!document_.IsWideMode());
        // Both renderers go; only the one for the new mode is built again.
        document_.ReleaseScreenRenderers();
        RebuildUnlocked();
    }
    repaint();
    document_.SetModified(true);
    emit documentViewChanged();
}

bool COskerraView::OnCommand(int commandId) {
    switch (commandId) {
        case 1013: ToggleWideMode(); return true;
        case 57607: RunPrintCommand(options_.printDialogs, this, CurrentPicture()); return true;
        case 57609: RunPrintPreviewCommand(options_.printDialogs, this, CurrentPicture()); return true;
        default: return false;
    }
}

void COskerraView::Rebuild() {
    ViewCommandLock lock(*motion_);
    RebuildUnlocked();
}

void COskerraView::RebuildUnlocked() {
    if (width() > 0 && height() > 0) BuildScreenAt(document_, size(), logicalDpiX(), logicalDpiY());
    update();
}

QImage COskerraView::PictureUnlocked() const {
    // A lens panorama whose renderers are gone (being rebuilt) shows white.
    if (document_.LensType() != 0 && !document_.GetViewRenderer() && !document_.GetWideViewRenderer()) return {};
    return ScreenImage(document_);
}

QImage COskerraView::CurrentPicture() {
    ViewCommandLock lock(*motion_);
    return PictureUnlocked();
}

bool COskerraView::event(QEvent* event) {
    if (const WindowMessage* message = MessageOf(event); message && message->id == kWmViewPaint) {
        PaintRequested();
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void COskerraView::PaintRequested() {
    ViewCommandLock lock(*motion_);
    paintLocked_ = true;
    repaint();
    paintLocked_ = false;
}

void COskerraView::PaintPictureUnlocked() {
    // A lens panorama whose renderers are gone (being rebuilt) shows white.
    if (document_.LensType() != 0 && !document_.GetViewRenderer() && !document_.GetWideViewRenderer())
        paintPicture_ = QImage();
    else
        ScreenImageInto(document_, paintPicture_);
}

void COskerraView::paintEvent(QPaintEvent*) {
    // The picture is converted into the same image every frame, so turning allocates nothing.
    if (paintLocked_) {
        PaintPictureUnlocked();
    } else {
        // An exposure paints too; the bitmap must not be read while the motion thread draws it.
        ViewCommandLock lock(*motion_);
        PaintPictureUnlocked();
    }
    const QImage& picture = paintPicture_;
    QPainter painter(this);
    if (picture.isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // The picture unscaled, centred; white around it when the window is larger.
    const QPoint at((width() - picture.width()) / 2, (height() - picture.height()) / 2);
    const QRect placed(at, picture.size());
    if (!placed.contains(rect())) {
        const QRegion around = QRegion(rect()).subtracted(QRegion(placed));
        for (const QRect& r : around) painter.fillRect(r, Qt::white);
    }
    painter.drawImage(at, picture);
}

void COskerraView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Rebuild();
}

void COskerraView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The wide strip has nowhere to turn to.
    if (document_.LensType() != 0 && document_.IsWideMode()) return;
    grabMouse();
    dragging_ = true;
    dragOrigin_ = event->globalPosition().toPoint();
}

void COskerraView::mouseMoveEvent(QMouseEvent* event) {
    setCursor(Qt::ArrowCursor);
    if (!dragging_) return;
    const QPoint cursor = event->globalPosition().toPoint();
    SetHorizontalSpeed(DragHorizontalSpeed(dragOrigin_.x() - cursor.x()), false);
    SetVerticalSpeed(DragVerticalSpeed(dragOrigin_.y() - cursor.y()), false);
}

void COskerraView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    releaseMouse();
    if (!dragging_) return;
    dragging_ = false;
    StopAllSpeeds();
}

void COskerraView::wheelEvent(QWheelEvent* event) {
    WheelZoom(event->angleDelta().y());
    event->accept();
}

}  // namespace oskerra
