#include "view_motion_thread.h"

#include "document/oskerra_doc.h"
#include "view_motion_frame.h"
#include "view_motion_rules.h"
#include "window_message.h"

namespace oskerra {

ViewMotionThread::ViewMotionThread(std::shared_ptr<ViewMotionState> state, COskerraDoc& document, QObject* window)
    : shared_(std::make_shared<Shared>()) {
    shared_->state = std::move(state);
    // The pacing follows the kind of picture the document holds now; a new document counts as a
    // lens panorama.
    thread_ = std::thread(&ViewMotionThread::Run, shared_, &document, window, document.LensType());
}

ViewMotionThread::~ViewMotionThread() { Stop(kMotionThreadStopWait); }

bool ViewMotionThread::Stop(std::chrono::milliseconds bound) {
    if (!thread_.joinable()) return true;
    shared_->state->stop.Set();
    if (shared_->ended.WaitFor(bound)) {
        thread_.join();
        return true;
    }
    thread_.detach();
    return false;
}

void ViewMotionThread::Run(std::shared_ptr<Shared> shared, COskerraDoc* document, QObject* window, int lensType) {
    ViewMotionState& state = *shared->state;
    FramePacing pacing(MotionConstantsFor(lensType));
    state.fps = pacing.Rate();
    std::int64_t frameStart = PerfCounterNow();
    for (;;) {
        // Frame work is skipped rather than waited for while the window thread holds the mutex.
        if (state.frameMutex.TryLock()) {
            const bool changed = MoveViewOneFrame(*document, state, {pacing.TurnStep(), pacing.ZoomStep()});
            // The mutex is let go before the wait, so that painting and speed changes get it
            // between frames instead of racing the next frame for it.
            state.frameMutex.Unlock();
            if (changed) PostWindowMessage(window, kWmViewPaint);
        }
        const std::int64_t workEnd = PerfCounterNow();
        if (!WaitForFramePeriodEnd(state.stop, frameStart + pacing.Period(), pacing.Period())) break;
        pacing.RecordWork(workEnd - frameStart);
        frameStart = PerfCounterNow();
        state.fps = pacing.Rate();
    }
    shared->ended.Set();
}

}  // namespace oskerra
