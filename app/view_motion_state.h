// What the main view and its motion thread share: the speeds the user-interface thread sets and the
// thread applies, the wheel steps that both change, the measured frame rate, the two mutexes and the
// stop event. Speeds are written under the mutexes when they can be had, but a setter whose wait
// runs out writes them all the same, so they are atomic.
#pragma once

#include "sync_event.h"
#include "timed_mutex.h"

#include <atomic>
#include <chrono>

namespace oskerra {

// The user-defined message that asks the view's window to paint the frame just rendered.
inline constexpr unsigned kWmViewPaint = 0x8002;  // WM_APP + 2

// Bounded waits of the user-interface operations: the command mutex first, then the frame mutex.
inline constexpr std::chrono::milliseconds kCommandMutexWait{10'000};
inline constexpr std::chrono::milliseconds kFrameMutexWait{1'000};
// How long destroying the view waits for its motion thread.
inline constexpr std::chrono::milliseconds kMotionThreadStopWait{10'000};

// One axis of motion: a value applied once on the next frame, and a speed applied on every frame.
struct MotionAxis {
    std::atomic<int> oneShot{0};
    std::atomic<int> continuous{0};

    // The value for this frame: the one-shot value (cleared, as it is used) or else the speed.
    int Take() {
        const int once = oneShot.exchange(0);
        return once != 0 ? once : continuous.load();
    }
};

struct ViewMotionState {
    MotionAxis horizontal;  // positive turns left (or shows more of the picture's left)
    MotionAxis vertical;    // positive turns up
    MotionAxis zoom;        // positive zooms in
    std::atomic<int> wheelSteps{0};
    std::atomic<int> fps{30};
    SyncEvent stop{SyncEvent::ResetMode::kManual};
    TimedMutex frameMutex;
    TimedMutex commandMutex;
};

// Holds the command mutex, then the frame mutex, for a user-interface operation, each for as long
// as its bounded wait allows; a wait that runs out leaves that mutex untaken and the operation goes
// on. Released frame mutex first.
class ViewCommandLock {
public:
    explicit ViewCommandLock(ViewMotionState& state)
        : command_(state.commandMutex, kCommandMutexWait), frame_(state.frameMutex, kFrameMutexWait) {}

private:
    TimedLock command_;
    TimedLock frame_;
};

}  // namespace oskerra
