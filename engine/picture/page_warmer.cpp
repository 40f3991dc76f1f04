#include "picture/page_warmer.h"

#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <system_error>

namespace {

// Small enough that the filling thread, which follows from the same end, soon finds its pages
// mapped; large enough that a call costs nothing beside the pages it maps.
constexpr std::size_t kStepBytes = std::size_t{1} << 21;

void FaultIn(std::uint8_t* pages, std::size_t bytes) {
    std::size_t end = bytes;
    while (end > 0) {
        const std::size_t begin = end > kStepBytes ? end - kStepBytes : 0;
        // Older kernels do not know the request (EINVAL): the pages then fault in as they are used.
        if (::madvise(pages + begin, end - begin, MADV_POPULATE_WRITE) != 0 && errno != EINTR && errno != EAGAIN)
            return;
        end = begin;
    }
}

}  // namespace

void PageWarmer::Start(void* pages, std::size_t bytes) {
    Finish();
    if (pages == nullptr || bytes == 0) return;
    try {
        thread_ = std::thread(FaultIn, static_cast<std::uint8_t*>(pages), bytes);
    } catch (const std::system_error&) {
        // no second thread: the memory faults in as it is filled, as it always did
    }
}

void PageWarmer::Finish() {
    if (thread_.joinable()) thread_.join();
}
