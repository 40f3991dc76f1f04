// A Windows-style event: manual reset (stays set until reset) or auto reset (one waiter takes it).
// Built on std::mutex and std::condition_variable so that ThreadSanitizer sees every hand-over.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class SyncEvent {
public:
    enum class ResetMode { kManual, kAuto };

    explicit SyncEvent(ResetMode mode, bool initiallySet = false) : mode_(mode), set_(initiallySet) {}
    SyncEvent(const SyncEvent&) = delete;
    SyncEvent& operator=(const SyncEvent&) = delete;

    void Set();
    void Reset();
    // True while set; does not consume an auto-reset event.
    bool IsSet() const;

    // Waits until the event is set or `timeout` has passed; true when it was set. An auto-reset
    // event is cleared by the waiter that sees it.
    bool WaitFor(std::chrono::nanoseconds timeout);
    // The same in milliseconds; a negative value waits without limit.
    bool Wait(int timeoutMs);

private:
    const ResetMode mode_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool set_;
};
