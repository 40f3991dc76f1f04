/*
 * Keeps posted messages in one deque under a mutex. Every taking call scans it from the front with
 * the same matching rule, so messages of a range come out in posting order while the others stay
 * queued. Post wakes all waiters, and each one rechecks its own range.
 */
#include "thread_message_queue.h"

namespace {

bool Matches(unsigned id, unsigned min, unsigned max) {
    // A quit matches any filter, so a range can never leave it stranded in the queue.
    if (id == kWmQuit) return true;
    if (min == 0 && max == 0) return true;
    return id >= min && id <= max;
}

}  // namespace

void ThreadMessageQueue::Post(const WindowMessage& message) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(message);
    }
    arrived_.notify_all();
}

std::size_t ThreadMessageQueue::FindLocked(unsigned min, unsigned max) const {
    for (std::size_t i = 0; i < queue_.size(); ++i)
        if (Matches(queue_[i].id, min, max)) return i;
    return queue_.size();
}

bool ThreadMessageQueue::Get(WindowMessage& message, unsigned min, unsigned max) {
    std::unique_lock lock(mutex_);
    std::size_t index = 0;
    // The predicate stores the index it finds under the lock, so the message taken is the one that
    // ended the wait.
    arrived_.wait(lock, [&] { return (index = FindLocked(min, max)) < queue_.size(); });
    message = queue_[index];
    queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(index));
    return message.id != kWmQuit;
}

ThreadMessageQueue::Wait ThreadMessageQueue::GetFor(WindowMessage& message, std::chrono::nanoseconds timeout,
                                                    unsigned min, unsigned max) {
    std::unique_lock lock(mutex_);
    std::size_t index = 0;
    // At timeout wait_for returns the predicate's last result, so a match found just then still
    // counts.
    if (!arrived_.wait_for(lock, timeout, [&] { return (index = FindLocked(min, max)) < queue_.size(); }))
        return Wait::kTimeout;
    message = queue_[index];
    queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(index));
    return message.id == kWmQuit ? Wait::kQuit : Wait::kMessage;
}

bool ThreadMessageQueue::Peek(WindowMessage& message, unsigned min, unsigned max, bool remove) {
    std::lock_guard lock(mutex_);
    const std::size_t index = FindLocked(min, max);
    if (index == queue_.size()) return false;
    message = queue_[index];
    if (remove) queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::size_t ThreadMessageQueue::Size() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}
