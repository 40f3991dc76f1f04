/*
 * Turns wheel deltas into a count of queued zoom steps in steps_ and spends one step per tick
 * through the setZoomSpeed callback. Turn runs a tick at once and starts the repeating timer only
 * when none runs. Tick stops the timer itself once the count reaches zero, and Stop drops the
 * queue early.
 */
#include "wheel_stepper.h"

#include <QTimerEvent>

#include <climits>

namespace snapshot {

WheelStepper::WheelStepper(std::function<void(int speed)> setZoomSpeed, QObject* parent)
    : QObject(parent), setZoomSpeed_(std::move(setZoomSpeed)) {}

void WheelStepper::Turn(int delta) {
    // Partial notches are dropped by integer division: a delta of 240 adds 2 steps, while one of
    // 60 adds none but still ticks.
    const long long steps = static_cast<long long>(steps_) + delta / kNotch;
    // A flood of wheel events never wraps the counter.
    steps_ = static_cast<int>(steps > INT_MAX / 2 ? INT_MAX / 2 : steps < -INT_MAX / 2 ? -INT_MAX / 2 : steps);
    Tick();
    if (timerId_ == 0) timerId_ = startTimer(kTickMs, Qt::PreciseTimer);
}

void WheelStepper::Stop() {
    if (timerId_ == 0 && steps_ == 0) return;
    steps_ = 0;
    if (timerId_ != 0) killTimer(timerId_);
    timerId_ = 0;
    setZoomSpeed_(0);
}

void WheelStepper::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timerId_) Tick();
}

void WheelStepper::Tick() {
    if (steps_ > 0) {
        setZoomSpeed_(kStepSpeed);
        --steps_;
    } else if (steps_ < 0) {
        setZoomSpeed_(-kStepSpeed);
        ++steps_;
    } else {
        setZoomSpeed_(0);
        if (timerId_ != 0) killTimer(timerId_);
        timerId_ = 0;
    }
}

}  // namespace snapshot
