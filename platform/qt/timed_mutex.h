// A mutex whose waits can run out, as the Windows mutex waits of the workers do. It is made of a
// plain std::mutex, a condition variable and an owned flag rather than std::timed_mutex, whose timed
// lock ThreadSanitizer cannot follow (it has no interceptor for pthread_mutex_clocklock).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class TimedMutex {
public:
    TimedMutex() = default;
    TimedMutex(const TimedMutex&) = delete;
    TimedMutex& operator=(const TimedMutex&) = delete;

    // Takes the mutex only if it is free at this moment.
    bool TryLock();
    // Waits up to `timeout` for the mutex; true when it was taken.
    bool TryLockFor(std::chrono::nanoseconds timeout);
    void Lock();
    void Unlock();

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool locked_ = false;
};

// Holds a TimedMutex for a scope when it could be had within the wait. Callers whose wait ran out
// carry on without the lock, as the workers' callers do; Owns() tells which case it was.
class TimedLock {
public:
    TimedLock(TimedMutex& mutex, std::chrono::milliseconds wait) : mutex_(mutex), owns_(mutex.TryLockFor(wait)) {}
    ~TimedLock() {
        if (owns_) mutex_.Unlock();
    }
    TimedLock(const TimedLock&) = delete;
    TimedLock& operator=(const TimedLock&) = delete;

    bool Owns() const { return owns_; }

private:
    TimedMutex& mutex_;
    const bool owns_;
};
