// Numbered window messages on Qt: a message is a number with a word and a long parameter, delivered
// to a receiver QObject as a MessageEvent. It can be posted (queued, the sender goes on) or sent
// (the sender waits until the receiver has handled it, across threads too).
#pragma once

#include <QEvent>

#include <cstdint>
#include <memory>

class QObject;
class SyncEvent;

inline constexpr unsigned kWmQuit = 0x0012;
inline constexpr unsigned kWmUser = 0x0400;
inline constexpr unsigned kWmApp = 0x8000;

struct WindowMessage {
    unsigned id = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// The answer of a sent message, shared by the waiting sender and the event in the receiver's queue.
class SendReply;

// The event that carries a message. The type number is fixed rather than registered, so that every
// library that links this layer agrees on it.
class MessageEvent final : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 0x0B00);

    explicit MessageEvent(const WindowMessage& message, std::shared_ptr<SendReply> reply = nullptr);
    ~MessageEvent() override;

    const WindowMessage& Message() const;
    // The value a sent message answers its sender with (ignored for posted messages); it also marks
    // the message as handled, as accept() does.
    void SetResult(std::intptr_t result);
    std::intptr_t Result() const { return result_; }
    // True when the sender stopped waiting before the message arrived.
    bool Cancelled() const;

private:
    WindowMessage message_;
    std::shared_ptr<SendReply> reply_;
    std::intptr_t result_ = 0;
};

// The message carried by `event`, or null when it is some other event or a sent message whose sender
// has given up. A receiver that handles it calls accept() on the event (or SetResult).
const WindowMessage* MessageOf(const QEvent* event);

// Queues the message for the receiver's thread; false for a null receiver.
bool PostWindowMessage(QObject* receiver, unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

// Delivers the message and waits until the receiver has handled it. On the receiver's own thread the
// receiver is called directly. From another thread the message is queued and the sender waits; the
// wait ends early, with false, when `abort` becomes set (so a worker that is asked to stop never
// stays blocked on a window thread that is waiting for it). `result` receives the receiver's answer.
// False also when the receiver is null or the message was dropped without being handled.
bool SendWindowMessage(QObject* receiver, const WindowMessage& message, std::intptr_t* result = nullptr,
                       const SyncEvent* abort = nullptr);

// SendWindowMessage in two halves, for a sender on another thread than the receiver's. Queueing is
// the only moment the receiver itself is touched, so a sender that keeps the receiver alive under a
// lock of its own need not hold that lock while it waits; a receiver deleted afterwards drops the
// message and the wait ends, unhandled. Null for a null receiver.
std::shared_ptr<SendReply> QueueSentMessage(QObject* receiver, const WindowMessage& message);
// Waits for the answer of a queued message, as SendWindowMessage does.
bool AwaitSentMessage(SendReply& reply, std::intptr_t* result = nullptr, const SyncEvent* abort = nullptr);
