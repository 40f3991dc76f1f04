#include "picture/copy_on_threads.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this a second thread costs about what it saves.
constexpr std::size_t kLeastShare = std::size_t{2} << 20;
// Shares end on page boundaries, so that no page is faulted in by two threads.
constexpr std::size_t kPage = 4096;

}  // namespace

void CopyOnThreads(void* to, const void* from, std::size_t bytes, int threads) {
    if (bytes == 0) return;
    auto* out = static_cast<std::uint8_t*>(to);
    const auto* in = static_cast<const std::uint8_t*>(from);
    const std::size_t shares = std::clamp<std::size_t>(bytes / kLeastShare, 1, static_cast<std::size_t>(std::max(threads, 1)));
    const std::size_t share = (bytes / shares + kPage - 1) / kPage * kPage;
    std::vector<std::thread> helpers;
    std::size_t mine = bytes;  // the calling thread copies from 0 to here
    for (std::size_t i = shares - 1; i > 0; --i) {
        const std::size_t begin = i * share;
        if (begin >= mine) continue;
        try {
            helpers.emplace_back([=] { std::memcpy(out + begin, in + begin, mine - begin); });
        } catch (const std::system_error&) {
            break;  // the calling thread copies the rest
        }
        mine = begin;
    }
    std::memcpy(out, in, mine);
    for (std::thread& helper : helpers) helper.join();
}
