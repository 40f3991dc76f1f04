// A copy shared out over threads: every byte copied, none written outside the target, for sizes
// around the share and page boundaries and any number of threads.
#include "picture/copy_on_threads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(CopyOnThreads, CopiesEveryByteAndNothingBeyond) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    constexpr std::size_t kGuard = 64;
    constexpr std::uint8_t kUntouched = 0xA5;
    std::mt19937 random(7);
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, 2 * kMiB - 1, 2 * kMiB + 1,
                                    4 * kMiB + 4096, 9 * kMiB + 123}) {
        std::vector<std::uint8_t> source(bytes);
        for (std::uint8_t& b : source) b = static_cast<std::uint8_t>(random());
        for (const int threads : {0, 1, 2, 3, 8}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes, " + std::to_string(threads) + " threads");
            std::vector<std::uint8_t> target(bytes + 2 * kGuard, kUntouched);
            CopyOnThreads(target.data() + kGuard, source.data(), bytes, threads);
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < bytes; ++i) wrong += target[kGuard + i] != source[i];
            EXPECT_EQ(wrong, 0u);
            for (std::size_t i = 0; i < kGuard; ++i) {
                EXPECT_EQ(target[i], kUntouched) << "before the target";
                EXPECT_EQ(target[kGuard + bytes + i], kUntouched) << "after the target";
            }
        }
    }
}

}  // namespace
