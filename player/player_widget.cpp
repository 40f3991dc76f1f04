/*
 * Paints the worker's newest frame in the view area on the left and the button strip on the right,
 * and turns the user's input into calls on PlayerImpl. A strip click does not act at once: it
 * posts a press or release message to this same widget, and HandleMessage later passes it to
 * OnButtonMessage. pressed_, pressedInside_ and hovered_ decide which strip picture RefreshStrip
 * composes. dragging_ sends drags in the view area to SetDragTurning until the button is let go.
 * Dropped local files go to the parent, but only when its notify mask asks for them.
 */
#include "player_widget.h"

#include "dropped_files.h"
#include "player_impl.h"
#include "player_messages.h"
#include "player_strings.h"
#include "window_message.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QUrl>

namespace {
const QColor kEmptyView(160, 160, 160);
const QColor kStripFill(24, 24, 24);
// A drag's distance in pixels is divided by these before it goes to SetDragTurning, so one pixel
// counts twice as much vertically as horizontally, and much less when zooming.
constexpr int kDragDivisorX = 4;
constexpr int kDragDivisorY = 2;
constexpr int kDragDivisorZoom = 64;
}  // namespace

// Mouse tracking lets hovering light a button with no button held. Opaque painting is possible
// because paintEvent fills every pixel. The first strip picture shows nothing pressed or hovered.
PlayerWidget::PlayerWidget(PlayerImpl& player, QWidget* parent) : QWidget(parent), player_(player) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(false);
    strip_ = pictures_.Compose(pressed_, hovered_);
}

PlayerWidget::~PlayerWidget() {
    // The window is going: the worker stops before anything it uses goes with it.
    player_.StopWorker();
}

// Clamped at 0 so a window narrower than the strip gives an empty view rather than a negative
// width.
QRect PlayerWidget::ViewRect() const { return QRect(0, 0, std::max(width() - kStripWidth, 0), height()); }

bool PlayerWidget::event(QEvent* event) {
    // Window messages are handled before tooltips and Qt's own events.
    if (HandleMessage(event)) return true;
    if (event->type() == QEvent::ToolTip) return ShowToolTip(event);
    return QWidget::event(event);
}

bool PlayerWidget::HandleMessage(QEvent* event) {
    const WindowMessage* message = MessageOf(event);
    // An event that is not a window message goes on to the tooltip and default handling.
    if (message == nullptr) return false;
    event->accept();
    switch (message->id) {
        case player_message::kStartWorker: player_.StartWorker(); break;
        case player_message::kFrameReady:
            // Retired panoramas are released here on the window thread, because only this thread
            // may touch the caller's picture counts. Only the view area is repainted, not the
            // strip.
            player_.ReleaseRetired();
            update(ViewRect());
            break;
        default:
            // The range covers every press and release id, including the planet pair at its end.
            if (message->id >= player_message::kFirstButtonCommand && message->id <= player_message::kLastButtonCommand)
                player_.OnButtonMessage(*message);
            break;
    }
    return true;
}

bool PlayerWidget::ShowToolTip(QEvent* event) {
    auto* help = static_cast<QHelpEvent*>(event);
    const StripCell cell = StripCellAt(help->pos().x(), help->pos().y(), width());
    const StripButton* button = cell.IsNone() ? nullptr : StripButtonAt(cell.row, cell.column);
    // A point on no button hides any tooltip; returning true keeps Qt from showing one of its own.
    if (button == nullptr) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The button's own square is passed so the tip goes away once the cursor leaves that button.
    const QRect area(width() - kStripWidth + cell.column * kButtonSize, cell.row * kButtonSize, kButtonSize,
                     kButtonSize);
    QToolTip::showText(help->globalPos(), PlayerStrings().Text(button->tooltipString), this, area);
    return true;
}

void PlayerWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect view = ViewRect();
    // A frame that cannot be had this moment leaves the last one on screen.
    player_.TryCopyFrame(frame_, hasView_);
    if (hasView_ && !frame_.isNull()) {
        painter.drawImage(0, 0, frame_);
        // A frame of an older size leaves part of the view; that part is grey until the next one.
        if (frame_.width() < view.width())
            painter.fillRect(QRect(frame_.width(), 0, view.width() - frame_.width(), view.height()), kEmptyView);
        if (frame_.height() < view.height())
            painter.fillRect(QRect(0, frame_.height(), view.width(), view.height() - frame_.height()), kEmptyView);
    } else {
        painter.fillRect(view, kEmptyView);
    }
    const int stripLeft = width() - kStripWidth;
    painter.drawImage(stripLeft, 0, strip_);
    // When the window is taller than the strip picture, the strip column is filled dark below it.
    if (height() > kStripHeight)
        painter.fillRect(QRect(stripLeft, kStripHeight, kStripWidth, height() - kStripHeight), kStripFill);
}

void PlayerWidget::resizeEvent(QResizeEvent*) {
    update();
    // The view size is sent to the player, which passes it on to the worker.
    player_.OnWindowResized(width() - kStripWidth, height());
}

void PlayerWidget::PostButton(unsigned message, const StripCell& cell, bool onSameButton) {
    // The long parameter is 1 when the release happens on the pressed button and 0 otherwise.
    PostWindowMessage(this, message, CellParameter(cell), onSameButton ? 1 : 0);
}

void PlayerWidget::RefreshStrip() {
    // The pressed cell is drawn as pressed only while the cursor is still on it. Only the strip's
    // rectangle is repainted.
    strip_ = pictures_.Compose(pressedInside_ ? pressed_ : StripCell{}, hovered_);
    update(QRect(width() - kStripWidth, 0, kStripWidth, kStripHeight));
}

void PlayerWidget::SetHovered(const StripCell& cell) {
    // Strip cells with no button count as no hover, so moving among them does not repaint.
    const StripCell hovered = (!cell.IsNone() && StripButtonAt(cell.row, cell.column)) ? cell : StripCell{};
    if (hovered == hovered_) return;
    hovered_ = hovered;
    RefreshStrip();
}

void PlayerWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    // A left press in the view area starts a drag. With Ctrl the drag zooms, and with Shift the
    // constraint is flipped once, at the press.
    if (at.x() < width() - kStripWidth) {
        dragging_ = true;
        dragStart_ = event->globalPosition().toPoint();
        dragZoom_ = (event->modifiers() & Qt::ControlModifier) != 0;
        if (event->modifiers() & Qt::ShiftModifier) player_.FlipConstrain();
        return;
    }
    const StripCell cell = StripCellAt(at.x(), at.y(), width());
    const StripButton* button = cell.IsNone() ? nullptr : StripButtonAt(cell.row, cell.column);
    if (button == nullptr) return;
    pressed_ = cell;
    pressedInside_ = true;
    // The press is posted at once, so a held button acts before its release.
    PostButton(button->pressMessage, cell, true);
    RefreshStrip();
}

void PlayerWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (dragging_) {
        const QPoint now = event->globalPosition().toPoint();
        // The offset is always measured from where the drag began, so holding the mouse still
        // keeps the same turning. Moving left or up gives positive values.
        if (dragZoom_)
            player_.SetDragTurning(0, 0, DivideAwayFromZero(dragStart_.y() - now.y(), kDragDivisorZoom));
        else
            player_.SetDragTurning(DivideAwayFromZero(dragStart_.x() - now.x(), kDragDivisorX),
                                   DivideAwayFromZero(dragStart_.y() - now.y(), kDragDivisorY), 0);
        return;
    }
    const StripCell cell = StripCellAt(at.x(), at.y(), width());
    // While a button is held, the hover is frozen. Leaving the button posts its release with 0,
    // and coming back posts its press again, so the press is in force only while the cursor is on
    // it.
    if (!pressed_.IsNone()) {
        const StripButton* button = StripButtonAt(pressed_.row, pressed_.column);
        if (cell != pressed_ && pressedInside_) {
            pressedInside_ = false;
            PostButton(button->releaseMessage, pressed_, false);
            RefreshStrip();
        } else if (cell == pressed_ && !pressedInside_) {
            pressedInside_ = true;
            PostButton(button->pressMessage, pressed_, true);
            RefreshStrip();
        }
        return;
    }
    SetHovered(cell);
}

void PlayerWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Ending a drag stops the turning it caused.
    if (dragging_) {
        dragging_ = false;
        player_.StopTurning();
        return;
    }
    if (pressed_.IsNone()) return;
    const QPoint at = event->position().toPoint();
    const StripCell cell = StripCellAt(at.x(), at.y(), width());
    const StripButton* pressedButton = StripButtonAt(pressed_.row, pressed_.column);
    // A release away from the pressed button whose leaving was not seen still ends its press.
    if (cell != pressed_ && pressedInside_) PostButton(pressedButton->releaseMessage, pressed_, false);
    const StripButton* under = cell.IsNone() ? nullptr : StripButtonAt(cell.row, cell.column);
    // A release on another button still posts that button's release, with 0. Example: press Up,
    // slide onto Left and let go. The move posted Up's release with 0, and this posts Left's
    // release with 0.
    if (under != nullptr) PostButton(under->releaseMessage, cell, cell == pressed_);
    pressed_ = {};
    pressedInside_ = false;
    // The cell under the cursor becomes the hovered one, so the strip shows it lit at once,
    // without waiting for a move.
    hovered_ = under != nullptr ? cell : StripCell{};
    RefreshStrip();
}

void PlayerWidget::wheelEvent(QWheelEvent* event) {
    constexpr double kNotch = 120;  // angle units of one wheel notch
    // Wheel turns over the strip are ignored and left for the parent.
    if (event->position().x() >= width() - kStripWidth) {
        event->ignore();
        return;
    }
    // One notch of 120 units gives 1.0. A finer wheel gives fractions of a notch.
    player_.ZoomByWheel(event->angleDelta().y() / kNotch);
    event->accept();
}

// Keys reach the player only when the program it lives in gives it the focus.
// A held key's repeated presses ask for what is already running; its repeated releases are no
// releases and must not stop the turn.
void PlayerWidget::keyPressEvent(QKeyEvent* event) {
    // A key the player does not use goes to the default handling, which passes it on.
    if (!player_.OnKey(event->key(), true)) QWidget::keyPressEvent(event);
}

void PlayerWidget::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat() || !player_.OnKey(event->key(), false)) QWidget::keyReleaseEvent(event);
}

void PlayerWidget::leaveEvent(QEvent*) {
    // While a button is held, leaving the window keeps its state, so a later return can press it
    // again.
    if (pressed_.IsNone()) SetHovered({});
}

bool PlayerWidget::DropsAllowed(const QMimeData* data) const {
    if (data == nullptr || !data->hasUrls()) return false;
    // Drops are accepted only when the parent asked for file notices and at least one URL is a
    // local file.
    if ((player_.GetNotifyMask() & Player::kNotifyMaskFiles) == 0) return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return true;
    return false;
}

void PlayerWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (DropsAllowed(event->mimeData())) event->acceptProposedAction();
}

void PlayerWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (DropsAllowed(event->mimeData())) event->acceptProposedAction();
}

void PlayerWidget::dropEvent(QDropEvent* event) {
    if (!DropsAllowed(event->mimeData())) return;
    DroppedFiles files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.paths.push_back(url.toLocalFile());
    files.point = event->position().toPoint();
    event->acceptProposedAction();
    SendWindowMessage(player_.Parent(), WindowMessage{Player::kNotifyFilesDropped, ToHandle(&files), 0});
}
