// Runs a row kernel over [0, count) split into contiguous strips, one per worker. The caller's
// thread takes the first strip; when a worker cannot be started its strip runs on the caller's
// thread instead, so the result never depends on how many threads actually ran.
#pragma once

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

// `kernel(begin, end)` must only write what belongs to rows begin … end − 1.
template <class Kernel>
void RunInStrips(int count, int strips, const Kernel& kernel) {
    if (count <= 0) return;
    strips = std::clamp(strips, 1, count);
    if (strips == 1) {
        kernel(0, count);
        return;
    }
    auto bound = [&](int i) { return static_cast<int>(static_cast<long long>(count) * i / strips); };
    std::vector<std::thread> workers;
    std::vector<int> leftOver;  // strips whose worker could not be started
    try {
        workers.reserve(static_cast<std::size_t>(strips - 1));
        leftOver.reserve(static_cast<std::size_t>(strips - 1));
    } catch (...) {
        kernel(0, count);
        return;
    }
    for (int i = 1; i < strips; ++i) {
        try {
            workers.emplace_back([&kernel, b = bound(i), e = bound(i + 1)] { kernel(b, e); });
        } catch (const std::system_error&) {
            leftOver.push_back(i);  // within the reserved capacity: cannot throw
        }
    }
    kernel(bound(0), bound(1));
    for (std::thread& worker : workers) worker.join();
    for (int i : leftOver) kernel(bound(i), bound(i + 1));
}
