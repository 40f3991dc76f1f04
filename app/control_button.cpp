#include "control_button.h"

#include "oskerra_strings.h"

#include <QMouseEvent>
#include <QPainter>

namespace oskerra {

CControlButton::CControlButton(int commandId, ButtonGlyph glyph, bool holds, QWidget* parent)
    : QAbstractButton(parent), commandId_(commandId), glyph_(glyph), holds_(holds) {
    setObjectName(QString::number(commandId));
    const QString tip = OskerraStrings().Text(commandId);
    if (!tip.isEmpty()) setToolTip(tip);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover, true);
}

QSize CControlButton::sizeHint() const { return {43, 38}; }

ButtonLook CControlButton::CurrentLook() const {
    if (!isEnabled()) return ButtonLook::kDisabled;
    if (isDown()) return ButtonLook::kPressed;
    if (hasFocus()) return ButtonLook::kFocused;
    return ButtonLook::kNormal;
}

void CControlButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintButtonFace(painter, QRectF(rect()), glyph_, CurrentLook());
}

void CControlButton::mousePressEvent(QMouseEvent* event) {
    if (!holds_) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton || holding_) return;
    // The press captures the mouse so that the release ends the hold even off the button.
    holding_ = true;
    grabMouse();
    setDown(true);
    emit holdStarted();
}

void CControlButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!holds_) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton) EndHold();
}

void CControlButton::EndHold() {
    if (!holding_) return;
    holding_ = false;
    setDown(false);
    releaseMouse();
    emit holdEnded();
}

void CControlButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A second quick press on a hold button must not start a second hold; others take it as a press.
    if (holds_) {
        event->accept();
        return;
    }
    QAbstractButton::mouseDoubleClickEvent(event);
}

void CControlButton::changeEvent(QEvent* event) {
    // A button disabled under the held mouse (the picture went away) must not keep the view
    // moving or the mouse captured until a release that it will no longer see.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) EndHold();
    QAbstractButton::changeEvent(event);
}

void CControlButton::enterEvent(QEnterEvent* event) {
    update();
    QAbstractButton::enterEvent(event);
}

void CControlButton::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace oskerra
