/*
 * Accounts for the memory shared by the conversions of a batch, and finds how much memory the
 * machine has to give it. Acquire hands out turns by ticket and makes each caller wait until it is
 * first in line and its bytes fit, or until no job holds any. Release and GiveBackSpare return
 * bytes and wake the waiters to check again. TryTakeSpare takes bytes without a turn and without
 * counting as a holder. AvailableMemory and DefaultBatchBudget size the budget when the user gives
 * none.
 */
#include "memory_budget.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unistd.h>

void MemoryBudget::Acquire(std::uint64_t need) {
    std::unique_lock lock(mutex_);
    // Tickets are taken under the lock, so two callers never share one. They are served strictly
    // in the order they were taken.
    const std::uint64_t ticket = nextTicket_++;
    changed_.wait(lock, [&] {
        // Only the caller holding the serving ticket may go on. The others stay waiting even if
        // their smaller need would fit now.
        if (ticket != serving_) return false;
        // Compared without adding, so that no need can overflow the sum.
        return holders_ == 0 || (inUse_ <= budget_ && need <= budget_ - inUse_);
    });
    // Worked example: budget 100, in use 70, need 40. The caller waits because 40 > 30. Once a
    // Release brings use down to 50, 40 ≤ 50 holds and use becomes 90.
    inUse_ += need;
    ++holders_;
    // Passing the turn on is what lets the next ticket holder leave its wait. Without it, every
    // later caller would wait for ever.
    ++serving_;
    lock.unlock();
    // The next in turn may fit as well.
    changed_.notify_all();
}

void MemoryBudget::Release(std::uint64_t taken) {
    {
        std::lock_guard lock(mutex_);
        // The caller must give back exactly what it acquired; otherwise inUse_ drifts, and an
        // unsigned underflow would make the budget look full.
        inUse_ -= taken;
        --holders_;
    }
    // Wakes all waiters, because only the one whose ticket is being served can use the freed room,
    // and it cannot be woken alone.
    changed_.notify_all();
}

bool MemoryBudget::TryTakeSpare(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    // The first test guards the subtraction: use can exceed the budget while one oversized job
    // runs alone. No ticket is taken, so a spare can be taken ahead of jobs already waiting.
    if (inUse_ > budget_ || bytes > budget_ - inUse_) return false;
    inUse_ += bytes;
    return true;
}

void MemoryBudget::GiveBackSpare(std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        inUse_ -= bytes;
    }
    changed_.notify_all();
}

std::uint64_t MemoryBudget::InUse() const {
    std::lock_guard lock(mutex_);
    return inUse_;
}

int MemoryBudget::Holders() const {
    std::lock_guard lock(mutex_);
    return holders_;
}

// Scans for the first line starting with "MemAvailable:" and converts its figure from kB to bytes.
// For example, "MemAvailable:   8000000 kB" gives 8192000000. The scan stops at that line whether
// or not it parses.
std::optional<std::uint64_t> AvailableMemory(const std::string& meminfoPath) {
    FILE* file = std::fopen(meminfoPath.c_str(), "r");
    if (file == nullptr) return std::nullopt;
    constexpr char kKey[] = "MemAvailable:";
    std::optional<std::uint64_t> bytes;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, kKey, sizeof kKey - 1) != 0) continue;
        const char* text = line + sizeof kKey - 1;
        while (*text == ' ' || *text == '\t') ++text;
        // Only a digit may begin the figure; a malformed line leaves the result empty instead of
        // becoming zero.
        if (*text < '0' || *text > '9') break;  // strtoull would take a sign
        char* end = nullptr;
        errno = 0;
        const unsigned long long kib = std::strtoull(text, &end, 10);
        while (end != text && *end == ' ') ++end;
        // The count must parse without a range error and be followed by "kB". The last test keeps
        // the multiplication by 1024 from overflowing 64 bits.
        if (end != text && errno == 0 && std::strncmp(end, "kB", 2) == 0 &&
            kib <= std::numeric_limits<std::uint64_t>::max() / 1024)
            bytes = static_cast<std::uint64_t>(kib) * 1024;
        break;
    }
    std::fclose(file);
    return bytes;
}

// Prefers MemAvailable, falls back to free physical pages, and gives half of whichever is found.
// For example, 16 GiB available gives an 8 GiB budget.
std::uint64_t DefaultBatchBudget() {
    std::optional<std::uint64_t> available = AvailableMemory();
    if (!available) {
        // Kernels before 3.14 have no MemAvailable: free pages are the nearest answer.
        const long pages = ::sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0) available = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    }
    // When neither source gives a figure, the largest 64-bit value is used, so the budget itself
    // holds back no realistic need.
    return available ? *available / 2 : std::numeric_limits<std::uint64_t>::max();
}
