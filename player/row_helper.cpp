/*
 * Splits a job's rows between the calling thread and one long-lived helper, both pulling bands
 * from the atomic next_. Share posts the job under the mutex and bumps posted_. The helper claims
 * the job by moving state_ from kOffered to kTaken. Once its own bands run out, the caller
 * withdraws the offer by moving it to kWithdrawn, and it waits on done_ only when the helper had
 * already claimed the job.
 */
#include "row_helper.h"

#include <algorithm>
#include <system_error>

RowHelper::RowHelper() {
    try {
        thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
        // No helper: every band runs on the caller's thread.
    }
}

RowHelper::~RowHelper() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void RowHelper::TakeBands() {
    for (;;) {
        // Each fetch_add hands out a distinct start row. For count 40 and band 16 the bands are
        // [0,16), [16,32) and [32,40); any later start of 48 or more just ends the loop.
        const int begin = next_.fetch_add(band_, std::memory_order_relaxed);
        if (begin >= count_) return;
        (*kernel_)(begin, std::min(begin + band_, count_));
    }
}

void RowHelper::Share(int count, int band, const Kernel& kernel) {
    if (count <= 0) return;
    band = std::max(band, 1);
    if (!thread_.joinable()) {
        for (int begin = 0; begin < count; begin += band) kernel(begin, std::min(begin + band, count));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        count_ = count;
        band_ = band;
        kernel_ = &kernel;
        next_.store(0, std::memory_order_relaxed);
        state_.store(kOffered, std::memory_order_relaxed);
        ++posted_;
    }
    wake_.notify_one();
    TakeBands();
    // Every band is taken. If the helper has not picked the job up, it never will; otherwise it is
    // finishing its last band.
    int offered = kOffered;
    // Success means the helper never claimed the job. Failure means it did; it claims the job
    // while holding the mutex and sets helperRunning_ before releasing it, so the wait below
    // cannot start before the helper is marked running.
    if (state_.compare_exchange_strong(offered, kWithdrawn, std::memory_order_acq_rel)) return;
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !helperRunning_; });
}

void RowHelper::Loop() {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || posted_ != seen; });
        if (stop_) return;
        seen = posted_;
        int offered = kOffered;
        if (!state_.compare_exchange_strong(offered, kTaken, std::memory_order_acq_rel)) continue;
        helperRunning_ = true;
        lock.unlock();
        TakeBands();
        lock.lock();
        helperRunning_ = false;
        done_.notify_one();
    }
}
