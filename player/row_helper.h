// A second thread that shares the rows of each frame with the player's worker.
//
// Both threads take bands of rows from one counter. A helper that wakes late, or whose processor is
// taken away for a while, therefore leaves more bands to the worker instead of holding the frame up
// for half of it; and when the worker has taken every band before the helper woke at all, the frame
// does not wait for the helper. The thread lives as long as the helper, so no frame pays for
// starting one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class RowHelper {
public:
    using Kernel = std::function<void(int begin, int end)>;

    // Starts the thread. When it cannot be started, Share runs everything on the caller's thread.
    RowHelper();
    ~RowHelper();
    RowHelper(const RowHelper&) = delete;
    RowHelper& operator=(const RowHelper&) = delete;

    // Runs kernel(begin, end) over [0, count) in bands of `band` rows, each band exactly once, on
    // the caller's thread and the helper's; returns when every band is done. The kernel must only
    // write what belongs to its rows.
    void Share(int count, int band, const Kernel& kernel);

private:
    // Who runs the posted job besides the caller: nobody yet, the helper, or nobody at all (the
    // caller finished first and withdrew the offer).
    enum JobState : int { kOffered, kTaken, kWithdrawn };

    void Loop();
    void TakeBands();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::uint64_t posted_ = 0;      // number of the latest job; guarded by mutex_
    bool helperRunning_ = false;    // the helper is inside a job; guarded by mutex_
    bool stop_ = false;             // guarded by mutex_
    std::atomic<int> state_{kWithdrawn};
    std::atomic<int> next_{0};      // the first row of the next band to take
    int count_ = 0;                 // the job, written before it is posted
    int band_ = 1;
    const Kernel* kernel_ = nullptr;
    std::thread thread_;
};
