// The main view's motion thread: once per frame it applies the view's speeds to the document under
// the frame mutex, renders, and asks the view's window to paint (kWmViewPaint); it never paints
// itself. The frame period adapts to the measured work (FramePacing) with the constants of the
// document's kind when the thread starts.
#pragma once

#include "sync_event.h"
#include "view_motion_state.h"

#include <memory>
#include <thread>

class COskerraDoc;
class QObject;

namespace oskerra {

class ViewMotionThread {
public:
    // Starts the thread at once. `window` receives the paint requests and must outlive the thread.
    ViewMotionThread(std::shared_ptr<ViewMotionState> state, COskerraDoc& document, QObject* window);
    // Stops the thread within kMotionThreadStopWait.
    ~ViewMotionThread();
    ViewMotionThread(const ViewMotionThread&) = delete;
    ViewMotionThread& operator=(const ViewMotionThread&) = delete;

    // Sets the stop event and waits up to `bound` for the thread to end; true when it did. A thread
    // that does not end in time is left to end on its own (it keeps the shared state alive).
    bool Stop(std::chrono::milliseconds bound);

private:
    struct Shared {
        std::shared_ptr<ViewMotionState> state;
        SyncEvent ended{SyncEvent::ResetMode::kManual};
    };
    static void Run(std::shared_ptr<Shared> shared, COskerraDoc* document, QObject* window, int lensType);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace oskerra
