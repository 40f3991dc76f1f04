/*
 * Runs the live-view motion on its own thread: each paced frame it tries the job's mutex, steps
 * the view and, when the step changed something, posts a show request and waits, bounded, for
 * FrameShown to answer with a ticket at least as large. shownMutex_ guards both the answered
 * ticket and the stopping flag that wake that wait.
 */
#include "preview_motion_thread.h"

#include "paper_preview.h"
#include "perf_counter.h"
#include "preview_motion.h"
#include "window_message.h"

#include <chrono>

namespace snapshot {

PreviewMotionThread::PreviewMotionThread(CPaperPreview& preview, SnapshotJob& job) : preview_(preview), job_(job) {}

PreviewMotionThread::~PreviewMotionThread() { Stop(); }

void PreviewMotionThread::Start() {
    if (thread_.joinable()) return;
    // stop_ is manual-reset, so without this reset a Start after Stop would find it still set.
    stop_.Reset();
    {
        std::lock_guard lock(shownMutex_);
        // Cleared under the mutex so that a wait in the new run is not cut short by the earlier
        // Stop.
        stopping_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void PreviewMotionThread::Stop() {
    stop_.Set();
    {
        std::lock_guard lock(shownMutex_);
        stopping_ = true;
    }
    shownChanged_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PreviewMotionThread::FrameShown(std::uint64_t ticket) {
    {
        std::lock_guard lock(shownMutex_);
        // Keeping only the largest answered ticket means a late answer to an older request never
        // lowers it.
        if (ticket > shownTicket_) shownTicket_ = ticket;
    }
    shownChanged_.notify_all();
}

void PreviewMotionThread::RequestShow() {
    // fetch_add returns the old count, so tickets start at 1 and none counts as shown while
    // shownTicket_ is still 0.
    const std::uint64_t ticket = requested_.fetch_add(1, std::memory_order_relaxed) + 1;
    PostWindowMessage(&preview_, kMsgPreviewFrameReady, static_cast<std::uintptr_t>(ticket));
    std::unique_lock lock(shownMutex_);
    shownChanged_.wait_for(lock, std::chrono::milliseconds(kShowFrameWaitMs),
                           [&] { return stopping_ || shownTicket_ >= ticket; });
}

void PreviewMotionThread::Run() {
    PreviewPacer pacer;
    rate_.store(pacer.Rate(), std::memory_order_relaxed);
    std::int64_t frameStart = PerfCounterNow();
    for (;;) {
        MotionStep step;
        // Only ever tried: a user-interface operation that holds the job costs this frame, not a wait.
        if (job_.mutex.TryLock()) {
            step = StepLiveView(job_, preview_.speeds_, pacer.Rate());
            job_.mutex.Unlock();
        }
        // Asked for with the mutex free, so that the window can take it while it shows the frame.
        if (step.stopWheelTimer) PostWindowMessage(&preview_, kMsgPreviewWheelStop);
        if (step.changed) RequestShow();
        const std::int64_t workEnd = PerfCounterNow();

        if (!WaitForFramePeriodEnd(stop_, frameStart + pacer.Period(), pacer.Period())) return;
        // workEnd was read before the wait, so the pacer is given the step and the show request
        // but not the idle time.
        pacer.RecordWork(workEnd - frameStart);
        rate_.store(pacer.Rate(), std::memory_order_relaxed);
        frameStart = PerfCounterNow();
    }
}

}  // namespace snapshot
