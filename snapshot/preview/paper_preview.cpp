#include "paper_preview.h"

#include "desk_art.h"
#include "dib_image.h"
#include "frame_info.h"
#include "length_units.h"
#include "paper_table.h"
#include "preview_motion_thread.h"
#include "source_preparation.h"
#include "timed_mutex.h"
#include "view/view_renderer.h"

#include <QMouseEvent>
#include <QPainter>

#include <chrono>
#include <cmath>

namespace snapshot {

namespace {

constexpr std::chrono::milliseconds kJobWait(1000);

// The picture of `picture`'s window (left, top counted from the picture's top) the right way up;
// null when the window is empty or not inside the picture.
QImage PictureWindow(const Bitmap24& picture, int left, int top, int width, int height) {
    if (width <= 0 || height <= 0 || left < 0 || top < 0 || left + width > picture.Width() ||
        top + height > picture.Height())
        return {};
    // Memory rows run from the bottom, so the window's rows are found from there and turned.
    const QImage memory = MemoryOrderImage(picture);
    if (memory.isNull()) return {};
    return memory.copy(left, picture.Height() - top - height, width, height).mirrored(false, true);
}

}  // namespace

CPaperPreview::CPaperPreview(SnapshotJob& job, QWidget* dialog) : QWidget(dialog), job_(job), dialog_(dialog) {
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    // Every pixel comes from the paint buffer; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    motion_ = std::make_unique<PreviewMotionThread>(*this, job_);
    motion_->Start();
}

CPaperPreview::~CPaperPreview() {
    // The thread uses the job and this window's speeds: it ends before either goes.
    motion_->Stop();
    if (QWidget::mouseGrabber() == this) releaseMouse();
}

int CPaperPreview::MeasuredFps() const { return motion_->Rate(); }

ScreenDpi CPaperPreview::Dpi() const {
    ScreenDpi dpi;
    dpi.x = dpiX_ > 0 ? dpiX_ : logicalDpiX();
    dpi.y = dpiY_ > 0 ? dpiY_ : logicalDpiY();
    return dpi;
}

void CPaperPreview::SetScreenDpi(int dpiX, int dpiY) {
    dpiX_ = dpiX;
    dpiY_ = dpiY;
    Relayout();
}

void CPaperPreview::Relayout() {
    {
        TimedLock lock(job_.mutex, kJobWait);
        if (!lock.Owns()) return;  // the old layout stays on screen; the next change brings it up to date
        geometry_ = ComputePreviewGeometry(job_.layout, width(), height(), Dpi());
        if (!CornerDragActive()) shownFrame_ = geometry_.frame;
        const LayoutSettings& layout = job_.layout;
        const PaperSize sheet = PaperSizeInOrientation(SanitisedPaperIndex(layout.paperIndex), layout.orientation);
        const int paperWidth = sheet.widthUm;
        const int paperHeight = sheet.heightUm;
        const QString unit = UnitShortName(layout.displayUnit);
        widthLabel_ = QStringLiteral(" %1%2 ")
                          .arg(QString::fromStdString(FormatLength(paperWidth, layout.displayUnit, layout.resolution)), unit);
        heightLabel_ = QStringLiteral(" %1%2 ")
                           .arg(QString::fromStdString(FormatLength(paperHeight, layout.displayUnit, layout.resolution)), unit);
        wideView_ = layout.wideView && !job_.plainPictureJob;
        FitLiveViewToFrame();
    }
    baseStale_ = true;
    TakeLiveFrame();
    RenderBuffer();
    update();
}

void CPaperPreview::FitLiveViewToFrame() {
    if (job_.plainPictureJob || !job_.panorama) return;
    const qreal ratio = devicePixelRatioF();
    const int width = qRound(shownFrame_.Width() * ratio);
    const int height = qRound(shownFrame_.Height() * ratio);
    if (width <= 0 || height <= 0) return;
    const ViewRenderer* live = job_.liveView.get();
    if (live == nullptr || live->GetDrawnWidth() != width || live->GetDrawnHeight() != height) {
        if (ResizeLiveView(job_, width, height) && job_.liveView) job_.liveView->Draw(kSampleBilinear);
    }
}

void CPaperPreview::TakeLiveFrame() {
    TimedLock lock(job_.mutex, kJobWait);
    if (!lock.Owns()) return;  // the frame shows the last picture it took
    liveHasAngles_ = false;
    if (job_.plainPictureJob) {
        liveImage_ = job_.plainPicture ? PictureWindow(*job_.plainPicture, job_.plainLeft, job_.plainTop,
                                                       job_.plainWidth, job_.plainHeight)
                                       : QImage();
        return;
    }
    const ViewRenderer* live = job_.liveView.get();
    if (live == nullptr || live->GetTarget() == nullptr) {
        liveImage_ = QImage();
        return;
    }
    CopyTopDownRgb32(*live->GetTarget(), liveImage_);
    liveHasAngles_ = true;
    liveAzimuth_ = live->GetAzimuth();
    liveElevation_ = live->GetElevation();
    liveHorizontalView_ = live->GetHorizontalFieldOfView();
    liveVerticalView_ = live->GetVerticalFieldOfView();
}

// ---- speeds --------------------------------------------------------------------------------------

void CPaperPreview::SetSpeed(int MotionSpeeds::*oneShotSlot, int MotionSpeeds::*continuousSlot, int speed,
                             bool oneShot) {
    TimedLock lock(job_.mutex, kJobWait);
    if (!lock.Owns()) return;
    speeds_.*continuousSlot = speed;
    if (oneShot) speeds_.*oneShotSlot = speed;
}

void CPaperPreview::SetHorizontalSpeed(int speed, bool oneShot) {
    SetSpeed(&MotionSpeeds::oneShotHorizontal, &MotionSpeeds::horizontal, speed, oneShot);
}
void CPaperPreview::SetVerticalSpeed(int speed, bool oneShot) {
    SetSpeed(&MotionSpeeds::oneShotVertical, &MotionSpeeds::vertical, speed, oneShot);
}
void CPaperPreview::SetZoomSpeed(int speed, bool oneShot) {
    SetSpeed(&MotionSpeeds::oneShotZoom, &MotionSpeeds::zoom, speed, oneShot);
}

MotionSpeeds CPaperPreview::Speeds() const {
    TimedLock lock(job_.mutex, kJobWait);
    return speeds_;
}

// ---- mouse ---------------------------------------------------------------------------------------

void CPaperPreview::SetHotHandle(int handle) {
    // While a handle is hot the window keeps the mouse, so that leaving it is seen even when the
    // pointer leaves the window at once.
    if (handle != kHandleNone && QWidget::mouseGrabber() != this) grabMouse();
    if (handle == kHandleNone && QWidget::mouseGrabber() == this) releaseMouse();
    if (handle == hotHandle_) return;
    hotHandle_ = handle;
    RenderBuffer();
    update();
}

void CPaperPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    const int handle = HandleAt(shownFrame_, point.x(), point.y());
    if (handle != kHandleNone) {
        grabMouse();
        cornerDrag_ = StartCornerDrag(shownFrame_, handle, point.x(), point.y());
        pressPoint_ = point;
        RenderBuffer();
        update();
        return;
    }
    if (shownFrame_.Contains(point.x(), point.y()) && !wideView_) {
        grabMouse();
        viewDrag_ = true;
        pressPoint_ = point;
        RenderBuffer();
        update();
    }
}

void CPaperPreview::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (CornerDragActive()) {
        MoveCorner(point);
        return;
    }
    if (viewDrag_) {
        DragView(point, event->modifiers());
        return;
    }
    SetHotHandle(HandleAt(shownFrame_, point.x(), point.y()));
}

void CPaperPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    if (CornerDragActive()) {
        EndCornerDrag(point);
        return;
    }
    if (viewDrag_) {
        viewDrag_ = false;
        SetHorizontalSpeed(0, false);
        SetVerticalSpeed(0, false);
        SetZoomSpeed(0, false);
        releaseMouse();
        RenderBuffer();
        update();
    }
}

void CPaperPreview::MoveCorner(const QPoint& pointer) {
    const PixelRect moved = DragCorner(shownFrame_, cornerDrag_, pointer.x(), pointer.y(), geometry_);
    if (moved == shownFrame_) return;
    {
        TimedLock lock(job_.mutex, kJobWait);
        if (!lock.Owns()) return;  // the frame stays where the job has it
        WriteFrameToLayout(moved, geometry_.paper, geometry_.scale, Dpi(), job_.layout);
    }
    shownFrame_ = moved;
    geometry_.frame = moved;
    RenderBuffer();
    update();
}

void CPaperPreview::EndCornerDrag(const QPoint& pointer) {
    cornerDrag_ = CornerDrag{};
    // The dialog re-renders its output at the new size only when the drag went somewhere.
    if (pointer != pressPoint_) PostWindowMessage(dialog_, kMsgFrameResized);
    {
        TimedLock lock(job_.mutex, kJobWait);
        if (lock.Owns()) FitLiveViewToFrame();
    }
    TakeLiveFrame();
    // The pointer may have come to rest off every handle: the hot handle follows it.
    const int handle = HandleAt(shownFrame_, pointer.x(), pointer.y());
    if (handle == kHandleNone && QWidget::mouseGrabber() == this) releaseMouse();
    hotHandle_ = -1;  // repaint whatever the handle is now
    SetHotHandle(handle);
}

void CPaperPreview::DragView(const QPoint& pointer, Qt::KeyboardModifiers modifiers) {
    const ViewDragSpeeds speeds = ViewDragSpeedsFor(pressPoint_.x() - pointer.x(), pressPoint_.y() - pointer.y(),
                                                    modifiers.testFlag(Qt::ControlModifier), job_.plainPictureJob);
    if (speeds.zoomOnly) {
        SetZoomSpeed(speeds.zoom, true);
    } else {
        SetHorizontalSpeed(speeds.horizontal, false);
        SetVerticalSpeed(speeds.vertical, false);
    }
}

// ---- messages ------------------------------------------------------------------------------------

bool CPaperPreview::event(QEvent* event) {
    if (const WindowMessage* message = MessageOf(event)) {
        if (message->id == kMsgPreviewFrameReady) {
            TakeLiveFrame();
            RenderBuffer();
            repaint();
            motion_->FrameShown(message->wParam);
            event->accept();
            return true;
        }
        if (message->id == kMsgPreviewWheelStop) {
            emit wheelTimerStopWanted();
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void CPaperPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void CPaperPreview::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (buffer_.isNull() || buffer_.size() != size() * devicePixelRatioF()) RenderBuffer();
    painter.drawImage(QPoint(0, 0), buffer_);
}

}  // namespace snapshot
