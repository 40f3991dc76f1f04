/*
 * Routes each message either to the installed hook or to a modal QMessageBox chosen by icon,
 * always with an empty title.
 */
#include "message_box.h"

#include <QMessageBox>

#include <utility>

namespace {

// Only the user-interface thread shows messages, so the hook needs no lock.
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) {
    if (Hook()) {
        Hook()(parent, text, icon);
        return;
    }
    switch (icon) {
        case MessageIcon::kStop: QMessageBox::critical(parent, QString(), text); break;
        case MessageIcon::kInformation: QMessageBox::information(parent, QString(), text); break;
        case MessageIcon::kNone: QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent).exec(); break;
    }
}

// std::exchange stores the new hook and hands back the old one, so a test can put it back
// afterwards.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) { return std::exchange(Hook(), std::move(hook)); }
