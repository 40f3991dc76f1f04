// The performance counter: a monotonic tick count and its frequency (ticks per second).
#pragma once

#include <chrono>
#include <cstdint>

// One tick is one nanosecond of the steady clock.
inline constexpr std::int64_t kPerfCounterFrequency = 1'000'000'000;

inline std::int64_t PerfCounterNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
