/*
 * Emulates a mutex with a flag guarded by an inner std::mutex. The inner lock is held only to test
 * or change the flag, and Unlock wakes one waiter after releasing it.
 */
#include "timed_mutex.h"

bool TimedMutex::TryLock() {
    std::lock_guard lock(mutex_);
    if (locked_) return false;
    locked_ = true;
    return true;
}

bool TimedMutex::TryLockFor(std::chrono::nanoseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!released_.wait_for(lock, timeout, [this] { return !locked_; })) return false;
    locked_ = true;
    return true;
}

void TimedMutex::Lock() {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !locked_; });
    locked_ = true;
}

void TimedMutex::Unlock() {
    {
        std::lock_guard lock(mutex_);
        locked_ = false;
    }
    released_.notify_one();
}
