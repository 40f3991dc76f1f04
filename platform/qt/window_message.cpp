#include "window_message.h"

#include "sync_event.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class SendReply {
public:
    void Complete(bool handled, std::intptr_t result) {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
            handled_ = handled;
            result_ = result;
        }
        finished_.notify_all();
    }

    // Waits for the receiver; gives up when `abort` becomes set. True when the message was handled.
    bool Await(const SyncEvent* abort, std::intptr_t& result) {
        // The abort event has its own condition variable, so it is looked at in short slices.
        constexpr auto kSlice = std::chrono::milliseconds(2);
        std::unique_lock lock(mutex_);
        while (!done_) {
            if (abort == nullptr) {
                finished_.wait(lock, [this] { return done_; });
                break;
            }
            if (finished_.wait_for(lock, kSlice, [this] { return done_; })) break;
            lock.unlock();
            const bool aborted = abort->IsSet();
            lock.lock();
            if (aborted && !done_) {
                cancelled_ = true;
                return false;
            }
        }
        result = result_;
        return handled_;
    }

    bool Cancelled() {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    bool handled_ = false;
    bool cancelled_ = false;
    std::intptr_t result_ = 0;
};

namespace {

// Events are made on one thread and read and destroyed on another, handed over inside Qt's queue,
// whose locks the thread checker cannot see. Each event is published with a release on this counter
// and looked at only after an acquire of it, which gives the checker (and the memory model) the
// order Qt's queue already guarantees.
std::atomic<std::uint64_t> publishedMessages{0};

void Publish() { publishedMessages.fetch_add(1, std::memory_order_release); }
void SeePublished() { (void)publishedMessages.load(std::memory_order_acquire); }

}  // namespace

MessageEvent::MessageEvent(const WindowMessage& message, std::shared_ptr<SendReply> reply)
    : QEvent(kType), message_(message), reply_(std::move(reply)) {
    // Not handled until a receiver says so.
    setAccepted(false);
    Publish();
}

MessageEvent::~MessageEvent() {
    SeePublished();
    // A queued event is destroyed by the receiver's thread after it was handled or dropped; either way
    // its sender stops waiting now.
    if (reply_) reply_->Complete(isAccepted(), result_);
}

const WindowMessage& MessageEvent::Message() const { return message_; }

bool MessageEvent::Cancelled() const { return reply_ && reply_->Cancelled(); }

void MessageEvent::SetResult(std::intptr_t result) {
    result_ = result;
    accept();
}

const WindowMessage* MessageOf(const QEvent* event) {
    if (event == nullptr) return nullptr;
    SeePublished();
    if (event->type() != MessageEvent::kType) return nullptr;
    const auto* message = static_cast<const MessageEvent*>(event);
    if (message->Cancelled()) return nullptr;
    return &message->Message();
}

bool PostWindowMessage(QObject* receiver, unsigned id, std::uintptr_t wParam, std::intptr_t lParam) {
    if (receiver == nullptr) return false;
    auto* event = new MessageEvent(WindowMessage{id, wParam, lParam});
    QCoreApplication::postEvent(receiver, event);
    return true;
}

bool SendWindowMessage(QObject* receiver, const WindowMessage& message, std::intptr_t* result, const SyncEvent* abort) {
    if (receiver == nullptr) return false;
    if (receiver->thread() == QThread::currentThread()) {
        MessageEvent event(message);
        QCoreApplication::sendEvent(receiver, &event);
        if (result) *result = event.Result();
        return event.isAccepted();
    }
    const std::shared_ptr<SendReply> reply = QueueSentMessage(receiver, message);
    return AwaitSentMessage(*reply, result, abort);
}

std::shared_ptr<SendReply> QueueSentMessage(QObject* receiver, const WindowMessage& message) {
    if (receiver == nullptr) return nullptr;
    auto reply = std::make_shared<SendReply>();
    QCoreApplication::postEvent(receiver, new MessageEvent(message, reply));
    return reply;
}

bool AwaitSentMessage(SendReply& reply, std::intptr_t* result, const SyncEvent* abort) {
    std::intptr_t answer = 0;
    const bool handled = reply.Await(abort, answer);
    if (result) *result = answer;
    return handled;
}
