/*
 * Each command is a focusable label carrying its control id. A left-button release inside it, or
 * Return, Enter or Space while it has the focus, emits `chosen(id)`, which the panel passes on
 * unchanged as `commandChosen`. Hovering swaps in an underlined copy of the font. The panel stacks
 * the links in the order its constructor adds them.
 */
#include "command_panel.h"

#include "dialog_ids.h"
#include "snapshot_strings.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace snapshot {

CommandLink::CommandLink(const QString& text, int id, QWidget* parent) : QLabel(text, parent), id_(id) {
    // The objectName is the bare control id, the number the dialog and tests look the link up by.
    setObjectName(QString::number(id));
    // Plain text, so characters in a command's wording are never read as rich-text markup.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a click chooses the link without moving the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(0, 64, 192));
    setPalette(colours);
}

void CommandLink::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release over the label chooses it, as with a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit chosen(id_);
        return;
    }
    // Other buttons, and releases after dragging off the label, keep QLabel's handling and choose
    // nothing.
    QLabel::mouseReleaseEvent(event);
}

void CommandLink::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit chosen(id_);
        return;
    }
    // Every other key keeps QLabel's handling.
    QLabel::keyPressEvent(event);
}

void CommandLink::enterEvent(QEnterEvent* event) {
    Underline(true);
    QLabel::enterEvent(event);
}

void CommandLink::leaveEvent(QEvent* event) {
    Underline(false);
    QLabel::leaveEvent(event);
}

// The whole label's font is copied, changed and set back, so only the underline flag changes.
void CommandLink::Underline(bool on) {
    QFont shown = font();
    shown.setUnderline(on);
    setFont(shown);
}

namespace {

QFrame* Rule(QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    return rule;
}

}  // namespace

CommandPanel::CommandPanel(QWidget* dialog) : QFrame(dialog) {
    // Named "dialog" plus the template number, unlike the links, which carry their bare ids.
    setObjectName(QString("dialog%1").arg(kCommandPanelId));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    // Each link is parented to the panel, and its signal is forwarded straight to `commandChosen`;
    // the order of the calls below is the order from top to bottom.
    const auto add = [&](const char* text, int id) {
        auto* link = new CommandLink(QString::fromUtf8(text), id, this);
        connect(link, &CommandLink::chosen, this, &CommandPanel::commandChosen);
        layout->addWidget(link);
    };
    add(snapshot_text::kPrintCommand, kPrintLinkId);
    add(snapshot_text::kCopyCommand, kCopyLinkId);
    add(snapshot_text::kSaveCommand, kSaveLinkId);
    layout->addWidget(Rule(this));
    add(snapshot_text::kCloseCommand, kCloseLinkId);
    layout->addWidget(Rule(this));
    add(snapshot_text::kCancelAllCommand, kCancelAllLinkId);
}

}  // namespace snapshot
