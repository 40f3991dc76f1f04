// Measures how long the GUI thread stays away from its event loop: a 5 ms timer notes the time of
// each tick, and the longest gap between two ticks is the longest time the user would have waited
// for the window to answer.
#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

class UiStallProbe : public QObject {
public:
    UiStallProbe() {
        timer_.setInterval(5);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    }

    void Start() {
        longest_ = Clock::duration::zero();
        ticks_ = 0;
        last_ = Clock::now();
        timer_.start();
    }
    // Counts the time since the last tick too, so that a stall at the very end is not missed.
    void Stop() {
        Tick();
        timer_.stop();
    }

    double LongestGapMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }
    long Ticks() const { return ticks_; }

private:
    using Clock = std::chrono::steady_clock;

    void Tick() {
        const Clock::time_point now = Clock::now();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        ++ticks_;
    }

    QTimer timer_;
    Clock::time_point last_{};
    Clock::duration longest_{};
    long ticks_ = 0;
};
