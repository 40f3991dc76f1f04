#include "frame_notice_relay.h"

#include "player.h"
#include "window_message.h"

#include <QThread>

bool FrameNoticeRelay::SetTarget(QObject* target) {
    target_ = (target != nullptr && target->thread() == thread()) ? target : nullptr;
    return target_ != nullptr;
}

bool FrameNoticeRelay::event(QEvent* event) {
    const WindowMessage* message = MessageOf(event);
    if (message == nullptr || message->id != Player::kNotifyFrameDrawn) return QObject::event(event);
    // Unhandled (the sender stops waiting all the same) when no window is named any more.
    if (!target_) return true;
    // The handler may name another window or destroy the player; the player then leaves the relay
    // to be deleted once this returns.
    const QPointer<QObject> target = target_;
    ++delivering_;
    std::intptr_t answer = 0;
    const bool handled = SendWindowMessage(target.data(), *message, &answer);
    --delivering_;
    if (handled) static_cast<MessageEvent*>(event)->SetResult(answer);
    return true;
}
