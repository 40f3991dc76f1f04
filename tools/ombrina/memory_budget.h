// A memory budget shared by the jobs of a batch. Each job says beforehand how many bytes it will
// need; it waits until that fits beside what the running jobs hold, rather than allocating past the
// budget and sending the machine into swap. A job that alone needs more than the whole budget still
// runs, alone, so that a few large inputs slow a batch down but never stop it. Jobs are let in in
// the order they asked, so that a large job is not kept waiting for ever by a stream of small ones.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t bytes) : budget_(bytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Waits for the turn of this call and for `need` bytes to fit (or for no job to hold any), then
    // takes them. Give back exactly what was taken with Release.
    void Acquire(std::uint64_t need);
    void Release(std::uint64_t taken);

    // Takes `bytes` for something the batch keeps beside its jobs (a shared table) only when they
    // fit now beside what is in use; never waits. Such bytes hold no job's place: a job that needs
    // more than the whole budget still runs once no job holds a share. Give them back with
    // GiveBackSpare.
    bool TryTakeSpare(std::uint64_t bytes);
    void GiveBackSpare(std::uint64_t bytes);

    std::uint64_t Budget() const { return budget_; }
    std::uint64_t InUse() const;
    // Jobs that hold a share now.
    int Holders() const;

private:
    const std::uint64_t budget_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t inUse_ = 0;
    int holders_ = 0;
    std::uint64_t nextTicket_ = 0;  // the turn the next caller gets
    std::uint64_t serving_ = 0;     // the turn that may take its share now
};

// A share of a budget held for one scope.
class MemoryLease {
public:
    MemoryLease(MemoryBudget& budget, std::uint64_t need) : budget_(budget), taken_(need) { budget_.Acquire(need); }
    ~MemoryLease() { budget_.Release(taken_); }
    MemoryLease(const MemoryLease&) = delete;
    MemoryLease& operator=(const MemoryLease&) = delete;

private:
    MemoryBudget& budget_;
    const std::uint64_t taken_;
};

// The "MemAvailable" line of a meminfo file (/proc/meminfo), in bytes; nothing when it is missing
// or unreadable.
std::optional<std::uint64_t> AvailableMemory(const std::string& meminfoPath = "/proc/meminfo");

// What a batch may use when the user does not say: half of the memory available now, so that the
// rest of the machine keeps room.
std::uint64_t DefaultBatchBudget();
