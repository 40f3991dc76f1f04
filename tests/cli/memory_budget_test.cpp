// The batch converter's memory budget: shares are taken and given back, a job that does not fit
// waits, a job larger than the whole budget runs alone, and turns are kept.
#include "memory_budget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A job on its own thread that takes `need` from `budget` and holds it until told to let go.
class Job {
public:
    Job(MemoryBudget& budget, std::uint64_t need)
        : done_(std::async(std::launch::async, [this, &budget, need] {
              const MemoryLease lease(budget, need);
              entered_.set_value();
              release_.get_future().wait();
          })) {}
    ~Job() {
        Release();
        done_.wait();
    }
    // Bounded, so that a fault shows as a failure rather than a hang.
    bool EntersWithin(std::chrono::milliseconds time) { return entered_future_.wait_for(time) == std::future_status::ready; }
    bool Entered() { return EntersWithin(0ms); }
    void Release() {
        std::call_once(released_, [this] { release_.set_value(); });
    }

private:
    std::promise<void> entered_;
    std::future<void> entered_future_ = entered_.get_future();
    std::promise<void> release_;
    std::once_flag released_;
    std::future<void> done_;
};

}  // namespace

TEST(MemoryBudget, SharesAreTakenAndGivenBack) {
    MemoryBudget budget(100);
    budget.Acquire(30);
    budget.Acquire(70);  // exactly the budget fits
    EXPECT_EQ(budget.InUse(), 100u);
    EXPECT_EQ(budget.Holders(), 2);
    budget.Release(30);
    budget.Release(70);
    EXPECT_EQ(budget.InUse(), 0u);
    EXPECT_EQ(budget.Holders(), 0);
}

TEST(MemoryBudget, AJobThatDoesNotFitWaitsForRoom) {
    MemoryBudget budget(100);
    Job first(budget, 70);
    ASSERT_TRUE(first.EntersWithin(5s));
    Job second(budget, 50);
    EXPECT_FALSE(second.EntersWithin(100ms));
    EXPECT_EQ(budget.InUse(), 70u);
    first.Release();
    ASSERT_TRUE(second.EntersWithin(5s));
    EXPECT_EQ(budget.Holders(), 1);
}

TEST(MemoryBudget, AJobLargerThanTheBudgetRunsAloneAndOthersWaitForIt) {
    MemoryBudget budget(100);
    Job small(budget, 10);
    ASSERT_TRUE(small.EntersWithin(5s));
    Job large(budget, 500);
    EXPECT_FALSE(large.EntersWithin(100ms));  // not beside another job
    small.Release();
    ASSERT_TRUE(large.EntersWithin(5s));  // but alone, although it exceeds the budget
    EXPECT_EQ(budget.InUse(), 500u);
    Job next(budget, 10);
    EXPECT_FALSE(next.EntersWithin(100ms));
    large.Release();
    ASSERT_TRUE(next.EntersWithin(5s));
    // An unknown need (all there is) runs alone as well.
    MemoryBudget other(100);
    Job unknown(other, UINT64_MAX);
    EXPECT_TRUE(unknown.EntersWithin(5s));
}

TEST(MemoryBudget, ASmallJobDoesNotOvertakeALargeOneThatWaits) {
    MemoryBudget budget(100);
    Job holder(budget, 60);
    ASSERT_TRUE(holder.EntersWithin(5s));
    Job large(budget, 80);
    EXPECT_FALSE(large.EntersWithin(50ms));
    Job small(budget, 10);  // would fit beside the holder, but it is the large job's turn
    EXPECT_FALSE(small.EntersWithin(100ms));
    holder.Release();
    ASSERT_TRUE(large.EntersWithin(5s));
    ASSERT_TRUE(small.EntersWithin(5s));  // 80 + 10 fit together
    EXPECT_EQ(budget.InUse(), 90u);
}

TEST(MemoryBudget, SpareBytesAreTakenOnlyWhenTheyFitAndHoldNoJobsPlace) {
    MemoryBudget budget(100);
    Job holder(budget, 60);
    ASSERT_TRUE(holder.EntersWithin(5s));
    EXPECT_FALSE(budget.TryTakeSpare(41));  // never past the budget, and never waiting
    ASSERT_TRUE(budget.TryTakeSpare(40));
    EXPECT_EQ(budget.InUse(), 100u);
    EXPECT_EQ(budget.Holders(), 1);
    Job next(budget, 30);
    EXPECT_FALSE(next.EntersWithin(100ms));  // the spare bytes count against the budget
    holder.Release();
    ASSERT_TRUE(next.EntersWithin(5s));
    // A job larger than what is left still runs once no job holds a share: spare bytes do not
    // keep it out for ever.
    next.Release();
    {
        Job large(budget, 90);
        ASSERT_TRUE(large.EntersWithin(5s));
        EXPECT_FALSE(budget.TryTakeSpare(1));  // in use is past the budget now
    }  // the job has given its share back when it is gone
    budget.GiveBackSpare(40);
    EXPECT_EQ(budget.InUse(), 0u);
}

TEST(MemoryBudget, AvailableMemoryComesFromTheMemAvailableLine) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "ombrina-meminfo-test";
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    const Case cases[] = {
        {"MemTotal:       24683972 kB\nMemFree:        20765380 kB\nMemAvailable:   23397164 kB\n",
         23397164ull * 1024},
        {"MemAvailable: 1 kB\n", 1024},
        {"MemTotal:       24683972 kB\nMemFree:        20765380 kB\n", std::nullopt},  // old kernels
        {"MemAvailable:   lots\n", std::nullopt},
        {"MemAvailable:   -5 kB\n", std::nullopt},
        {"MemAvailable:   99999999999999999999 kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        std::ofstream(file) << c.text;
        EXPECT_EQ(AvailableMemory(file.string()), c.bytes) << c.text;
    }
    std::filesystem::remove(file);
    EXPECT_EQ(AvailableMemory(file.string()), std::nullopt);
    // The machine's own file has the line; the default is half of it.
    const std::optional<std::uint64_t> machine = AvailableMemory();
    ASSERT_TRUE(machine.has_value());
    EXPECT_GT(DefaultBatchBudget(), 0u);
    EXPECT_LE(DefaultBatchBudget(), *machine);
}
