// The message queue of a worker thread (PostThreadMessage / GetMessage / PeekMessage): messages are
// taken in the order they came, optionally only those whose number lies in [min, max].
#pragma once

#include "window_message.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

class ThreadMessageQueue {
public:
    void Post(const WindowMessage& message);
    void Post(unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) { Post({id, wParam, lParam}); }
    // Queues kWmQuit with `exitCode` as its word parameter.
    void PostQuit(int exitCode = 0) { Post({kWmQuit, static_cast<std::uintptr_t>(exitCode), 0}); }

    // Waits for the first message whose number lies in [min, max] (both 0: any message; kWmQuit is
    // taken whatever the range) and removes it. Returns false when that message is kWmQuit.
    bool Get(WindowMessage& message, unsigned min = 0, unsigned max = 0);

    enum class Wait { kMessage, kQuit, kTimeout };
    // Get with a time limit.
    Wait GetFor(WindowMessage& message, std::chrono::nanoseconds timeout, unsigned min = 0, unsigned max = 0);

    // Looks for such a message without waiting; with `remove` it is taken out of the queue.
    bool Peek(WindowMessage& message, unsigned min = 0, unsigned max = 0, bool remove = true);

    std::size_t Size() const;

private:
    // Index of the first matching message, or the queue's size when there is none. Needs the lock.
    std::size_t FindLocked(unsigned min, unsigned max) const;

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<WindowMessage> queue_;
};
