// Mouse-wheel zoom of the snapshot dialog: each notch (a delta of 120) adds a step; one step runs at
// once and a 125 ms timer runs the rest, each step zooming at speed ±2 until the next tick; a tick
// without steps sets the speed to 0 and stops the timer. The preview stops the wheel early when its
// view reaches a zoom limit or applies a step unchanged.
#pragma once

#include <QObject>

#include <functional>

namespace snapshot {

class WheelStepper final : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 125;
    static constexpr int kNotch = 120;
    static constexpr int kStepSpeed = 2;

    // `setZoomSpeed` receives the continuous zoom speed of each tick.
    explicit WheelStepper(std::function<void(int speed)> setZoomSpeed, QObject* parent = nullptr);

    // A wheel turn of `delta` (positive away from the user: zoom in).
    void Turn(int delta);
    // Drops the remaining steps, sets the speed to 0 and stops the timer (when it runs).
    void Stop();

    int Steps() const { return steps_; }
    bool TimerRunning() const { return timerId_ != 0; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void Tick();

    std::function<void(int)> setZoomSpeed_;
    int steps_ = 0;
    int timerId_ = 0;
};

}  // namespace snapshot
