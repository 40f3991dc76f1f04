/*
 * Shows the sheet, its frame and the live view, and turns mouse input into frame changes or view
 * speeds. Relayout recomputes the geometry and labels from the job's layout, TakeLiveFrame copies
 * the current picture, RenderBuffer paints everything into buffer_, and paintEvent only copies
 * that buffer to the screen. The motion thread posts kMsgPreviewFrameReady, and event() answers it
 * by taking the frame, repainting at once and acknowledging with FrameShown. Every access to the
 * job goes through a TimedLock with a one-second wait; when the wait runs out, that step is
 * skipped and the previous state stays.
 */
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
#include "view/wide_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <chrono>
#include <cmath>

namespace snapshot {

namespace {

// This is the longest the user-interface thread waits for the job's mutex before skipping its
// step.
constexpr std::chrono::milliseconds kJobWait(1000);

// The shown window of an ordinary picture (left, top counted from the picture's top), scaled
// alike on both axes to fill a target of targetWidth × targetHeight pixels, the right way up. The
// part of the window beyond the picture stays black.
QImage PictureWindow(const Bitmap24& picture, int left, int top, int width, int height, int targetWidth,
                     int targetHeight) {
    // An empty window or target gives a null image, which TakeLiveFrame stores just like a missing
    // picture.
    if (width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0) return {};
    QImage shown(targetWidth, targetHeight, QImage::Format_RGB32);
    shown.fill(Qt::black);
    // The visible rectangle is the window's overlap with the picture, in picture coordinates: a
    // window at left −50 and 100 wide on a 200-wide picture overlaps x 0 to 50.
    const QRect visible = QRect(left, top, width, height).intersected(QRect(0, 0, picture.Width(), picture.Height()));
    const QImage memory = MemoryOrderImage(picture);
    if (visible.isEmpty() || memory.isNull()) return shown;
    // Memory rows run from the bottom, so the window's rows are found from there and turned.
    const QImage part =
        memory.copy(visible.x(), picture.Height() - visible.y() - visible.height(), visible.width(), visible.height())
            .mirrored(false, true);
    // One scale, taken from the widths, serves both axes. With a 400-pixel window in an 800-pixel
    // target the scale is 2, so a visible part starting 50 pixels right of the window's left edge
    // is drawn at x 100.
    const double scale = static_cast<double>(targetWidth) / width;
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF((visible.x() - left) * scale, (visible.y() - top) * scale, visible.width() * scale,
                             visible.height() * scale),
                      part);
    return shown;
}

}  // namespace

CPaperPreview::CPaperPreview(SnapshotJob& job, QWidget* dialog) : QWidget(dialog), job_(job), dialog_(dialog) {
    // Mouse tracking delivers moves with no button held, which the hot-handle highlighting needs.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    // Every pixel comes from the paint buffer; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The thread is given this window and the job, so it starts last, after the members it may
    // read are set up.
    motion_ = std::make_unique<PreviewMotionThread>(*this, job_);
    motion_->Start();
}

CPaperPreview::~CPaperPreview() {
    // The thread uses the job and this window's speeds: it ends before either goes.
    motion_->Stop();
    // Any grab left over from a hot handle or a drag is released, so the mouse is not kept by a
    // widget being destroyed.
    if (QWidget::mouseGrabber() == this) releaseMouse();
}

int CPaperPreview::MeasuredFps() const { return motion_->Rate(); }

// A stored DPI of 0 or below falls back to the widget's logical DPI, for each axis separately.
ScreenDpi CPaperPreview::Dpi() const {
    ScreenDpi dpi;
    dpi.x = dpiX_ > 0 ? dpiX_ : logicalDpiX();
    dpi.y = dpiY_ > 0 ? dpiY_ : logicalDpiY();
    return dpi;
}

void CPaperPreview::SetScreenDpi(int dpiX, int dpiY) {
    dpiX_ = dpiX;
    dpiY_ = dpiY;
    // The geometry depends on the DPI, so the layout is recomputed at once.
    Relayout();
}

void CPaperPreview::Relayout() {
    {
        TimedLock lock(job_.mutex, kJobWait);
        if (!lock.Owns()) return;  // the old layout stays on screen; the next change brings it up to date
        geometry_ = ComputePreviewGeometry(job_.layout, width(), height(), Dpi());
        // During a corner drag, the shown frame keeps following the pointer instead of jumping to
        // the recomputed frame.
        if (!CornerDragActive()) shownFrame_ = geometry_.frame;
        const LayoutSettings& layout = job_.layout;
        // The sheet's size comes in micrometres for the layout's orientation and is formatted in
        // the display unit, with a space on each side of each label.
        const PaperSize sheet = PaperSizeInOrientation(SanitisedPaperIndex(layout.paperIndex), layout.orientation);
        const int paperWidth = sheet.widthUm;
        const int paperHeight = sheet.heightUm;
        const QString unit = UnitShortName(layout.displayUnit);
        widthLabel_ = QStringLiteral(" %1%2 ")
                          .arg(QString::fromStdString(FormatLength(paperWidth, layout.displayUnit, layout.resolution)), unit);
        heightLabel_ = QStringLiteral(" %1%2 ")
                           .arg(QString::fromStdString(FormatLength(paperHeight, layout.displayUnit, layout.resolution)), unit);
        // An ordinary-picture job never uses wide view, whatever the layout says.
        wideView_ = layout.wideView && !job_.plainPictureJob;
        // This runs while the lock above is still held, as FitLiveViewToFrame requires.
        FitLiveViewToFrame();
    }
    // Marking the base stale makes the next RenderBuffer redraw the desk, sheet and dimensions.
    // TakeLiveFrame takes the job's mutex on its own, outside the scope above.
    baseStale_ = true;
    TakeLiveFrame();
    RenderBuffer();
    update();
}

QSize CPaperPreview::FrameDeviceSize() const {
    const qreal ratio = devicePixelRatioF();
    // The frame's size is rounded to device pixels: a 301-pixel-wide frame at ratio 1.5 gives
    // 451.5, which rounds to 452.
    return QSize(qRound(shownFrame_.Width() * ratio), qRound(shownFrame_.Height() * ratio));
}

void CPaperPreview::FitLiveViewToFrame() {
    const QSize size = FrameDeviceSize();
    // An empty frame leaves the live view as it is.
    if (size.isEmpty()) return;
    if (job_.plainPictureJob) {
        // The shown window takes the frame's shape once per frame size; after that it only moves.
        if (size != fittedSize_ && ResizeLiveView(job_, size.width(), size.height())) fittedSize_ = size;
        return;
    }
    const ViewRenderer* live = job_.liveView.get();
    // A panorama's live view is created or resized only when it is missing or its drawn size
    // differs from the frame's. A job without a panorama resizes nothing here.
    if (job_.panorama && (live == nullptr || live->GetDrawnWidth() != size.width() || live->GetDrawnHeight() != size.height()))
        ResizeLiveView(job_, size.width(), size.height());
}

void CPaperPreview::TakeLiveFrame() {
    TimedLock lock(job_.mutex, kJobWait);
    if (!lock.Owns()) return;  // the frame shows the last picture it took
    // The angles are cleared first, so every early return below leaves the frame without angle
    // information.
    liveHasAngles_ = false;
    if (job_.plainPictureJob) {
        const QSize size = FrameDeviceSize();
        // Without a loaded picture, the frame shows a null image.
        liveImage_ = job_.plainPicture ? PictureWindow(*job_.plainPicture, job_.plainLeft, job_.plainTop, job_.plainWidth,
                                                       job_.plainHeight, size.width(), size.height())
                                       : QImage();
        return;
    }
    if (wideView_) {
        TakeWideStrip();
        return;
    }
    const ViewRenderer* live = job_.liveView.get();
    // With no live view or no render target yet, the frame shows nothing.
    if (live == nullptr || live->GetTarget() == nullptr) {
        liveImage_ = QImage();
        return;
    }
    // The angles are read under the same lock as the picture, so the two belong to the same frame.
    CopyTopDownRgb32(*live->GetTarget(), liveImage_);
    liveHasAngles_ = true;
    liveAzimuth_ = live->GetAzimuth();
    liveElevation_ = live->GetElevation();
    liveHorizontalView_ = live->GetHorizontalFieldOfView();
    liveVerticalView_ = live->GetVerticalFieldOfView();
}

void CPaperPreview::TakeWideStrip() {
    // In wide view nothing moves, so the strip is drawn once for each frame size and panorama.
    const QSize size = FrameDeviceSize();
    Panorama* panorama = job_.panorama.get();
    // A failed draw leaves wideStrip_ empty, so the next call tries again even when the size and
    // the panorama are unchanged.
    if (!wideStrip_ || wideStripSize_ != size || wideStripPanorama_ != panorama) {
        wideStrip_.reset();
        wideStripPanorama_ = panorama;
        wideStripSize_ = size;
        Ref<WideView> strip;
        // A null panorama or an empty frame leaves the strip empty, and the frame then shows
        // nothing.
        if (panorama != nullptr && !size.isEmpty())
            strip = Ref<WideView>::Adopt(CreateWideView(size.width(), size.height(), 1));
        if (strip && strip->AttachPanorama(panorama) && strip->Draw(kSampleBilinear)) wideStrip_ = strip;
    }
    if (wideStrip_ && wideStrip_->GetStrip(0) != nullptr)
        CopyTopDownRgb32(*wideStrip_->GetStrip(0), liveImage_);
    else
        liveImage_ = QImage();
}

// ---- speeds --------------------------------------------------------------------------------------

void CPaperPreview::SetSpeed(int MotionSpeeds::*oneShotSlot, int MotionSpeeds::*continuousSlot, int speed,
                             bool oneShot) {
    // Both slots of a pair are written under one lock, so the motion thread sees them together.
    TimedLock lock(job_.mutex, kJobWait);
    if (!lock.Owns()) return;
    speeds_.*continuousSlot = speed;
    // SetZoomSpeed(2, true), for example, sets both zoom and oneShotZoom to 2, whereas with false
    // only zoom changes.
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
    // If the lock times out, the result is default speeds rather than the stored ones.
    return lock.Owns() ? speeds_ : MotionSpeeds{};
}

// ---- mouse ---------------------------------------------------------------------------------------

void CPaperPreview::SetHotHandle(int handle) {
    // While a handle is hot the window keeps the mouse, so that leaving it is seen even when the
    // pointer leaves the window at once.
    if (handle != kHandleNone && QWidget::mouseGrabber() != this) grabMouse();
    // This also releases the grab that a corner drag took at the press, when the drag ends with
    // the pointer off every handle.
    if (handle == kHandleNone && QWidget::mouseGrabber() == this) releaseMouse();
    // The grab is settled before this early return, so an unchanged handle skips only the repaint.
    if (handle == hotHandle_) return;
    hotHandle_ = handle;
    RenderBuffer();
    update();
}

void CPaperPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    // Handles are checked before the frame's inside, so a press on a corner handle starts a resize
    // rather than a view drag.
    const int handle = HandleAt(shownFrame_, point.x(), point.y());
    if (handle != kHandleNone) {
        grabMouse();
        cornerDrag_ = StartCornerDrag(shownFrame_, handle, point.x(), point.y());
        pressPoint_ = point;
        RenderBuffer();
        update();
        return;
    }
    // In wide view, a press inside the frame starts nothing.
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
    // While a drag runs, the hot handle is not updated.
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
        // Ending a view drag zeroes only the continuous speeds, and no one-shot step is queued.
        SetHorizontalSpeed(0, false);
        SetVerticalSpeed(0, false);
        SetZoomSpeed(0, false);
        releaseMouse();
        RenderBuffer();
        update();
    }
}

void CPaperPreview::MoveCorner(const QPoint& pointer) {
    // An unchanged rectangle writes nothing to the job and repaints nothing.
    const PixelRect moved = DragCorner(shownFrame_, cornerDrag_, pointer.x(), pointer.y(), geometry_);
    if (moved == shownFrame_) return;
    {
        TimedLock lock(job_.mutex, kJobWait);
        if (!lock.Owns()) return;  // the frame stays where the job has it
        // The frame is converted back into the layout through the paper rectangle, the preview
        // scale and the DPI.
        WriteFrameToLayout(moved, geometry_.paper, geometry_.scale, Dpi(), job_.layout);
    }
    // The window's copy changes only after the job took the new frame, so a missed lock leaves
    // both as they were.
    shownFrame_ = moved;
    geometry_.frame = moved;
    RenderBuffer();
    update();
}

void CPaperPreview::EndCornerDrag(const QPoint& pointer) {
    // Clearing the drag first makes CornerDragActive false for the calls below.
    cornerDrag_ = CornerDrag{};
    // The dialog re-renders its output at the new size only when the drag went somewhere.
    if (pointer != pressPoint_) PostWindowMessage(dialog_, kMsgFrameResized);
    {
        TimedLock lock(job_.mutex, kJobWait);
        // If the lock times out, the live view keeps its old size.
        if (lock.Owns()) FitLiveViewToFrame();
    }
    TakeLiveFrame();
    // The pointer may have come to rest off every handle: the hot handle follows it.
    SetHotHandle(HandleAt(shownFrame_, pointer.x(), pointer.y()));
    RenderBuffer();  // no longer darkened
    update();
}

void CPaperPreview::DragView(const QPoint& pointer, Qt::KeyboardModifiers modifiers) {
    // The offset is the press point minus the pointer, so dragging right gives a negative
    // horizontal input. ViewDragSpeedsFor maps the offset, Ctrl and the kind of job to speeds.
    const ViewDragSpeeds speeds = ViewDragSpeedsFor(pressPoint_.x() - pointer.x(), pressPoint_.y() - pointer.y(),
                                                    modifiers.testFlag(Qt::ControlModifier), job_.plainPictureJob);
    // A zoom-only drag sets the zoom as one-shot too; otherwise only the continuous turning speeds
    // change and the zoom stays as it was.
    if (speeds.zoomOnly) {
        SetZoomSpeed(speeds.zoom, true);
    } else {
        SetHorizontalSpeed(speeds.horizontal, false);
        SetVerticalSpeed(speeds.vertical, false);
    }
}

// ---- messages ------------------------------------------------------------------------------------

bool CPaperPreview::event(QEvent* event) {
    // Posted window messages arrive as events; anything else goes to QWidget.
    if (const WindowMessage* message = MessageOf(event)) {
        if (message->id == kMsgPreviewFrameReady) {
            TakeLiveFrame();
            RenderBuffer();
            // repaint paints at once, before FrameShown hands the message's wParam back to the
            // motion thread.
            repaint();
            motion_->FrameShown(message->wParam);
            event->accept();
            return true;
        }
        if (message->id == kMsgPreviewWheelStop) {
            // The wheel-stop request from the motion thread is relayed as a signal for the dialog.
            emit wheelTimerStopWanted();
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void CPaperPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // This runs after the base handler, so the geometry uses the new size.
    Relayout();
}

void CPaperPreview::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The buffer is rebuilt when it is missing or its size no longer matches the widget in device
    // pixels, for example after the pixel ratio changes.
    if (buffer_.isNull() || buffer_.size() != size() * devicePixelRatioF()) RenderBuffer();
    if (!buffer_.isNull()) painter.drawImage(QPoint(0, 0), buffer_);
}

}  // namespace snapshot
