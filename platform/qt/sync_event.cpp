/*
 * Keeps the set flag under one mutex. Setters notify after unlocking, and waiters test the flag in
 * the predicate, so a Set made before a wait is not lost.
 */
#include "sync_event.h"

void SyncEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    // A manual event wakes every waiter; an auto event wakes one, since only one waiter may clear
    // it.
    if (mode_ == ResetMode::kManual)
        changed_.notify_all();
    else
        changed_.notify_one();
}

void SyncEvent::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool SyncEvent::IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

bool SyncEvent::WaitFor(std::chrono::nanoseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [this] { return set_; })) return false;
    if (mode_ == ResetMode::kAuto) set_ = false;
    return true;
}

bool SyncEvent::Wait(int timeoutMs) {
    if (timeoutMs >= 0) return WaitFor(std::chrono::milliseconds(timeoutMs));
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return set_; });
    if (mode_ == ResetMode::kAuto) set_ = false;
    return true;
}
