/*
 * Shows a photo's view picture in a scroll area, filtered by the chosen profile, turned by the
 * preview angle and scaled by the zoom, and lets the user edit the lens circle drawn over it.
 * Redraw paints everything into a back buffer, and paintEvent only copies that buffer to the
 * window. Mouse drags and arrow-key nudges change the circle as shown, and StoreCircle writes it
 * back into the lens in photo orientation. After a release, or a pause in the keys,
 * RefreshFilterPreview measures and filters again and circleEdited is emitted.
 */
#include "image_preview.h"

#include "dialog_messages.h"
#include "dib_image.h"
#include "filter_view.h"
#include "lens/round_lens.h"
#include "photo_conversion.h"
#include "photo_rotation.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace corvato {

namespace {

const QColor kBackground(128, 128, 128);
const QColor kCircleColour(255, 255, 0);
constexpr int kThinPen = 1;
constexpr int kSelectedPen = 3;
constexpr int kCentreMark = 6;

bool IsFisheye(int viewType) { return viewType == 1 || viewType == 2; }

// A separate bitmap with the same pixels; RefreshFilterPreview filters this instead of view_,
// which is measured again on every refresh and feeds ComparisonPicture.
Ref<Bitmap24> CopyOf(const Bitmap24& picture) {
    return Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(picture.GetBits(), picture.Width(), picture.Height()));
}

// The picture turned by `angle` (itself when not turned).
Ref<Bitmap24> Turned(const Ref<Bitmap24>& picture, double angle) {
    // No copy is made when there is nothing to turn: the caller gets the same picture back.
    if (!picture || angle == 0) return picture;
    return Ref<Bitmap24>::Adopt(RotatePhoto(*picture, angle));
}

bool ArrowOf(int key, ArrowKey& arrow) {
    switch (key) {
    case Qt::Key_Left: arrow = ArrowKey::kLeft; return true;
    case Qt::Key_Right: arrow = ArrowKey::kRight; return true;
    case Qt::Key_Up: arrow = ArrowKey::kUp; return true;
    case Qt::Key_Down: arrow = ArrowKey::kDown; return true;
    default: return false;
    }
}

Qt::CursorShape ShapeOf(PartCursor cursor) {
    switch (cursor) {
    case PartCursor::kMove: return Qt::SizeAllCursor;
    case PartCursor::kVertical: return Qt::SizeVerCursor;
    case PartCursor::kHorizontal: return Qt::SizeHorCursor;
    case PartCursor::kFallingDiagonal: return Qt::SizeFDiagCursor;
    case PartCursor::kRisingDiagonal: return Qt::SizeBDiagCursor;
    case PartCursor::kArrow: break;
    }
    return Qt::ArrowCursor;
}

}  // namespace

ImagePreview::ImagePreview(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(kScrollLineStep);
    verticalScrollBar()->setSingleStep(kScrollLineStep);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    keyPause_.setSingleShot(true);
    keyPause_.setInterval(kKeyPauseMs);
    // The key-pause timer is single-shot; its timeout arrives as a posted window message that
    // event() handles.
    connect(&keyPause_, &QTimer::timeout, this, [this] { PostWindowMessage(this, kVmKeyPauseEnded); });
}

ImagePreview::~ImagePreview() = default;

// Clears all editing state for the new photo. With no state, or with neither an unfiltered picture
// nor a photo with pixels, view_ stays empty and the preview shows only the background.
void ImagePreview::SetPhoto(LensPhotoState* state) {
    state_ = state;
    view_ = {};
    part_ = kPartNone;
    dragging_ = scrolling_ = modified_ = false;
    if (state_ != nullptr && state_->unfiltered)
        view_ = ViewPictureOf(*state_);  // shared with the conversion, which measures on it too
    else if (state_ != nullptr && state_->photo && state_->photo->Width() > 0 && state_->photo->Height() > 0)
        view_ = MakeViewPicture(*state_->photo);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    RefreshFilterPreview();
}

bool ImagePreview::SetZoom(int percent) {
    // An out-of-range percentage leaves the zoom unchanged and returns false.
    if (percent < 0 || percent > kMaxChosenZoom) return false;
    zoom_ = percent;
    LayOut();
    Redraw();
    return true;
}

void ImagePreview::RefreshFilterPreview() {
    // Cleared first, so that without a view the shown picture and its size are empty and LayOut
    // and Redraw show only the background.
    shown_ = QImage();
    params_ = FilterParams{};
    shownWidth_ = shownHeight_ = 0;
    if (state_ != nullptr && view_) {
        params_ = MeasureOnViewPicture(*view_, *state_);
        Ref<Bitmap24> filtered = view_;
        // Profile 0 shows the view unfiltered without copying it. Otherwise the filter gets a copy
        // of the measured parameters, so params_ keeps what the measurement gave, whatever the
        // filter writes into its argument.
        if (profile_ != 0) {
            filtered = CopyOf(*view_);
            FilterParams used = params_;
            if (filtered) ApplyFilterProfile(*filtered, profile_, used);
        }
        if (const Ref<Bitmap24> turned = Turned(filtered, angle_)) CopyTopDownRgb32(*turned, shown_);
        // The shown size comes from the photo's own size, recomputed by RotatedSize when turned,
        // not from the view picture.
        shownWidth_ = state_->photoWidth;
        shownHeight_ = state_->photoHeight;
        if (angle_ != 0) RotatedSize(state_->photoWidth, state_->photoHeight, angle_, shownWidth_, shownHeight_);
    }
    LayOut();
    Redraw();
}

Ref<Bitmap24> ImagePreview::ComparisonPicture() const {
    if (!view_) return {};
    // Never view_ itself, only the turned picture or a copy, so the caller may change it.
    return angle_ != 0 ? Turned(view_, angle_) : CopyOf(*view_);
}

bool ImagePreview::HasCircle() const {
    // Only view types 1, 2 and 3 carry a circle; a photo marked dontConvert, or one without a lens
    // or size, shows none. ShownCircle, StoreCircle and NoteCircleExceeds dereference the lens, so
    // their callers check this first.
    return state_ != nullptr && state_->lens && !state_->dontConvert &&
           (IsFisheye(state_->viewType) || state_->viewType == 3) && state_->photoWidth > 0 && state_->photoHeight > 0;
}

PreviewCircle ImagePreview::ShownCircle() const {
    PreviewCircle circle;
    const LensModel& lens = *state_->lens;
    circle.centreX = lens.ptCenter.x;
    circle.centreY = lens.ptCenter.y;
    circle.radiusOuter = lens.nRadiusOuter;
    // The inner radius and north are taken only for a round lens in view type 3; otherwise they
    // stay as PreviewCircle's defaults.
    if (const auto* round = dynamic_cast<const RoundLens*>(&lens); round != nullptr && state_->viewType == 3) {
        circle.round = true;
        circle.radiusInner = round->nRadiusInner;
        circle.north = round->dAngleNorthDirection;
    }
    // The lens coordinates belong to the unturned photo, so the shown circle is turned by angle_
    // to match the turned picture.
    return TurnCircle(circle, state_->photoWidth, state_->photoHeight, angle_);
}

void ImagePreview::StoreCircle(const PreviewCircle& before, const PreviewCircle& after) {
    LensModel& lens = *state_->lens;
    // Only a moved centre is turned back: turning an unmoved one there and back could shift it by
    // a pixel.
    if (after.centreX != before.centreX || after.centreY != before.centreY) {
        int x = 0, y = 0;
        TurnPointBack(state_->photoWidth, state_->photoHeight, angle_, after.centreX, after.centreY, x, y);
        lens.ptCenter.x = x;
        lens.ptCenter.y = y;
    }
    lens.nRadiusOuter = after.radiusOuter;
    if (auto* round = dynamic_cast<RoundLens*>(&lens); round != nullptr && after.round) {
        round->nRadiusInner = after.radiusInner;
        // North is stored relative to the unturned photo, with the preview angle taken off and
        // NorthInRange applied; like the centre, it is rewritten only when it moved.
        if (after.north != before.north) round->dAngleNorthDirection = NorthInRange(after.north - angle_);
    }
    NoteCircleExceeds();
    modified_ = true;
}

void ImagePreview::NoteCircleExceeds() {
    // Only the fisheye view types track whether the circle leaves the photo, and the check uses
    // the stored, unturned values.
    if (!IsFisheye(state_->viewType)) return;
    const LensModel& lens = *state_->lens;
    PreviewCircle stored;
    stored.centreX = lens.ptCenter.x;
    stored.centreY = lens.ptCenter.y;
    stored.radiusOuter = lens.nRadiusOuter;
    state_->circleExceedsPhoto = CircleExceeds(stored, state_->photoWidth, state_->photoHeight);
}

bool ImagePreview::PlaceCircle(const LensPlacement& placement) {
    if (!HasCircle()) return false;
    LensModel& lens = *state_->lens;
    // The placement is written as given, without turning it back by angle_, so it is taken in
    // photo orientation; the inner radius goes to any round lens, whatever the view type.
    lens.ptCenter.x = placement.centerX;
    lens.ptCenter.y = placement.centerY;
    lens.nRadiusOuter = placement.radiusOuter;
    if (auto* round = dynamic_cast<RoundLens*>(&lens)) round->nRadiusInner = placement.radiusInner;
    NoteCircleExceeds();
    modified_ = true;
    Redraw();
    emit circleEdited();
    return true;
}

void ImagePreview::LayOut() {
    // Setting scroll bar ranges and values can call back into resizeEvent and scrollContentsBy;
    // the flag makes those calls return at once.
    if (layingOut_) return;
    layingOut_ = true;
    // Showing or hiding a scroll bar resizes the window; lay out again for the size it ends at.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QSize window = viewport()->size();
        PreviewPlacement p;
        p.photoWidth = shownWidth_;
        p.photoHeight = shownHeight_;
        p.zoom = ZoomUsed(zoom_, window.width(), window.height(), shownWidth_, shownHeight_);
        // The products go through long long so that a large photo at a high zoom does not overflow
        // int.
        const int scaledWidth = static_cast<int>(static_cast<long long>(shownWidth_) * p.zoom / 100);
        const int scaledHeight = static_cast<int>(static_cast<long long>(shownHeight_) * p.zoom / 100);
        const AxisPlacement across = PlaceAxis(window.width(), scaledWidth);
        const AxisPlacement down = PlaceAxis(window.height(), scaledHeight);
        p.offsetX = across.offset;
        p.offsetY = down.offset;
        p.scrollX = across.start;
        p.scrollY = down.start;
        placement_ = p;
        // scrollContentsBy returns early while layingOut_ is set, so placement_ is written before
        // the bars and already holds their start values.
        horizontalScrollBar()->setRange(0, across.range);
        horizontalScrollBar()->setPageStep(std::max(across.page, 1));
        horizontalScrollBar()->setValue(across.start);
        verticalScrollBar()->setRange(0, down.range);
        verticalScrollBar()->setPageStep(std::max(down.page, 1));
        verticalScrollBar()->setValue(down.start);
        if (viewport()->size() == window) break;
    }
    layingOut_ = false;
}

void ImagePreview::Redraw() {
    const QSize window = viewport()->size();
    if (window.isEmpty()) return;
    // Redrawing only fills the back buffer, and viewport()->update() then makes paintEvent copy
    // it. The buffer is reallocated only when the window size changes.
    if (backBuffer_.size() != window) backBuffer_ = QImage(window, QImage::Format_RGB32);
    backBuffer_.fill(kBackground);
    if (!shown_.isNull()) {
        QPainter painter(&backBuffer_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const PreviewPlacement& p = placement_;
        const QRect target(p.offsetX - p.scrollX, p.offsetY - p.scrollY,
                           static_cast<int>(static_cast<long long>(p.photoWidth) * p.zoom / 100),
                           static_cast<int>(static_cast<long long>(p.photoHeight) * p.zoom / 100));
        painter.drawImage(target, shown_);
        if (HasCircle()) DrawCircle(painter);
    }
    viewport()->update();
}

void ImagePreview::DrawCircle(QPainter& painter) const {
    const PreviewCircle circle = ShownCircle();
    const PreviewPlacement& p = placement_;
    // Integer division comes before the conversion: at zoom 50 a centre at 301 lands at 150, so
    // the marks sit on whole pixels.
    auto scaled = [&p](long long v) { return static_cast<double>(v * p.zoom / 100); };
    const double cx = p.offsetX - p.scrollX + scaled(circle.centreX);
    // Lens y counts up from the photo's bottom edge, so it is flipped against the shown height.
    const double cy = p.offsetY - p.scrollY + scaled(static_cast<long long>(p.photoHeight) - circle.centreY);
    const double outer = scaled(circle.radiusOuter), inner = scaled(circle.radiusInner);
    auto pen = [&](bool selected) {
        QPen thePen(kCircleColour);
        thePen.setWidth(selected ? kSelectedPen : kThinPen);
        painter.setPen(thePen);
        painter.setBrush(Qt::NoBrush);
    };
    const int width = backBuffer_.width(), height = backBuffer_.height();
    // The lines run across the whole window, as far as the pointer can take hold of them.
    pen(part_ == kPartHorizontalLine);
    painter.drawLine(QPointF(0, cy), QPointF(width, cy));
    pen(part_ == kPartVerticalLine);
    painter.drawLine(QPointF(cx, 0), QPointF(cx, height));
    pen(part_ == kPartCentre);
    painter.drawRect(QRectF(cx - kCentreMark / 2, cy - kCentreMark / 2, kCentreMark, kCentreMark));
    pen(part_ == kPartOuterFalling || part_ == kPartOuterRising);
    painter.drawEllipse(QPointF(cx, cy), outer, outer);
    if (!circle.round) return;
    pen(part_ == kPartInnerFalling || part_ == kPartInnerRising);
    painter.drawEllipse(QPointF(cx, cy), inner, inner);
    pen(part_ == kPartNorth);
    // North is an angle in radians, counter-clockwise from the positive x axis; screen y grows
    // downwards, hence the minus. The mark runs from the inner circle to the outer one.
    const double dx = std::cos(circle.north), dy = -std::sin(circle.north);
    painter.drawLine(QPointF(cx + inner * dx, cy + inner * dy), QPointF(cx + outer * dx, cy + outer * dy));
}

void ImagePreview::UpdateCursor() { viewport()->setCursor(ShapeOf(CursorForPart(part_))); }

bool ImagePreview::event(QEvent* event) {
    if (const WindowMessage* message = MessageOf(event)) {
        if (message->id == kVmKeyPauseEnded) {
            // Keys edit in small steps; the filter is measured again once they pause.
            const bool edited = modified_;
            // Cleared before refreshing; a pause after keys that changed nothing neither refreshes
            // nor emits.
            modified_ = false;
            if (edited) {
                RefreshFilterPreview();
                emit circleEdited();
            }
            event->accept();
            return true;
        }
        if (message->id == kVmRedraw) {
            Redraw();
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The arrow keys edit the circle; no shortcut or focus move of the dialog may take them.
        ArrowKey arrow;
        if (ArrowOf(static_cast<QKeyEvent*>(event)->key(), arrow)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ImagePreview::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (backBuffer_.isNull())
        painter.fillRect(viewport()->rect(), kBackground);
    else
        painter.drawImage(0, 0, backBuffer_);
}

void ImagePreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // During LayOut the viewport can be resized by a scroll bar appearing, and LayOut's own loop
    // handles that size.
    if (layingOut_) return;
    LayOut();
    Redraw();
}

void ImagePreview::scrollContentsBy(int, int) {
    if (layingOut_) return;
    // The bars' values are the scroll position; the picture is redrawn at that position rather
    // than scrolled.
    placement_.scrollX = horizontalScrollBar()->value();
    placement_.scrollY = verticalScrollBar()->value();
    Redraw();
}

void ImagePreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // A press on a circle part starts dragging that part; a press anywhere else starts panning and
    // remembers the press point and the scroll values at that moment.
    part_ = HasCircle() ? HitTest(ShownCircle(), placement_, at.x(), at.y()) : kPartNone;
    if (part_ != kPartNone) {
        dragging_ = true;
    } else {
        scrolling_ = true;
        scrollAnchor_ = at;
        scrollAnchorValue_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    }
    UpdateCursor();
    Redraw();
    event->accept();
}

void ImagePreview::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (dragging_ && HasCircle()) {
        const PreviewCircle before = ShownCircle();
        PreviewCircle after = before;
        // The circle is edited in shown orientation, and StoreCircle runs only when DragPart
        // reports a change.
        if (DragPart(after, part_, placement_, at.x(), at.y())) StoreCircle(before, after);
        Redraw();
    } else if (scrolling_) {
        // The picture follows the pointer: moving right by 10 pixels lowers the horizontal scroll
        // value by 10; the bar clamps the value to its range, and the change reaches
        // scrollContentsBy.
        horizontalScrollBar()->setValue(scrollAnchorValue_.x() - (at.x() - scrollAnchor_.x()));
        verticalScrollBar()->setValue(scrollAnchorValue_.y() - (at.y() - scrollAnchor_.y()));
    } else {
        // With no button held, hovering picks the part under the pointer, which highlights it,
        // sets the cursor and makes it the part the arrow keys move.
        const int part = HasCircle() ? HitTest(ShownCircle(), placement_, at.x(), at.y()) : kPartNone;
        if (part != part_) {
            part_ = part;
            Redraw();
        }
        UpdateCursor();
    }
    event->accept();
}

void ImagePreview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    const bool wasDragging = dragging_;
    dragging_ = scrolling_ = false;
    // Filtering is measured again only after a drag that changed the lens; a pan, or a click that
    // changed nothing, triggers neither the refresh nor the signal.
    if (wasDragging && modified_) {
        modified_ = false;
        RefreshFilterPreview();
        emit circleEdited();
    }
    event->accept();
}

void ImagePreview::keyPressEvent(QKeyEvent* event) {
    ArrowKey arrow;
    if (!ArrowOf(event->key(), arrow)) return QAbstractScrollArea::keyPressEvent(event);
    // Each press holds off the pause timer, so the new measurement waits until the keys stop.
    keyPause_.stop();
    if (HasCircle() && part_ != kPartNone) {
        const PreviewCircle before = ShownCircle();
        PreviewCircle after = before;
        if (NudgePart(after, part_, arrow, placement_)) StoreCircle(before, after);
        Redraw();
    }
    event->accept();
}

void ImagePreview::keyReleaseEvent(QKeyEvent* event) {
    ArrowKey arrow;
    if (!ArrowOf(event->key(), arrow)) return QAbstractScrollArea::keyReleaseEvent(event);
    // Auto-repeat sends release events too; only a real release starts the pause.
    if (!event->isAutoRepeat()) keyPause_.start();
    event->accept();
}

void ImagePreview::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // The redraw arrives later as kVmRedraw, which event() handles.
    PostWindowMessage(this, kVmRedraw);
}

}  // namespace corvato
