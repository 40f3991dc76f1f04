// The paper preview's motion thread: once per paced frame it tries the job's mutex, moves the live
// view by the preview's speeds, and asks the window to show a changed frame. It never paints and
// never waits for the job's mutex, so the user-interface thread can always take it.
#pragma once

#include "sync_event.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace snapshot {

// The thread asks the window (on its own thread) to tell the dialog to stop its wheel timer.
inline constexpr unsigned kMsgPreviewWheelStop = 34373;

class CPaperPreview;
struct SnapshotJob;

class PreviewMotionThread {
public:
    // How long the thread waits for the window to show a frame before it leaves the request queued
    // and goes on.
    static constexpr int kShowFrameWaitMs = 1000;

    PreviewMotionThread(CPaperPreview& preview, SnapshotJob& job);
    // Stops and joins the thread.
    ~PreviewMotionThread();
    PreviewMotionThread(const PreviewMotionThread&) = delete;
    PreviewMotionThread& operator=(const PreviewMotionThread&) = delete;

    void Start();
    // Sets the stop event, wakes a wait for the window and joins. Bounded: the thread only ever
    // waits in slices on the stop event or on the window's answer, which the stop cuts short.
    void Stop();

    // Called by the window (user-interface thread) once it has taken in the frame of request `ticket`.
    void FrameShown(std::uint64_t ticket);

    int Rate() const { return rate_.load(std::memory_order_relaxed); }
    // How many frames the thread asked the window to show (for tests and diagnostics).
    std::uint64_t FramesRequested() const { return requested_.load(std::memory_order_relaxed); }

private:
    void Run();
    // Posts the show-frame request and waits up to kShowFrameWaitMs for the window's answer, as a
    // sent message with a time-out would; a request that is not answered in time stays queued.
    void RequestShow();

    CPaperPreview& preview_;
    SnapshotJob& job_;
    SyncEvent stop_{SyncEvent::ResetMode::kManual};
    std::thread thread_;

    std::mutex shownMutex_;
    std::condition_variable shownChanged_;
    std::uint64_t shownTicket_ = 0;  // guarded by shownMutex_
    bool stopping_ = false;          // guarded by shownMutex_

    std::atomic<std::uint64_t> requested_{0};
    std::atomic<int> rate_{0};
};

}  // namespace snapshot
