// Fresh memory faulted in on another thread: every page mapped afterwards, and nothing the filling
// thread wrote meanwhile overwritten.
#include "picture/page_warmer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Page size the residency count works in; Resident sizes its mincore vector as bytes_ / kPage.
constexpr std::size_t kPage = 4096;

// Fresh anonymous pages on normal pages, as large pictures get them.
class FreshPages {
public:
    // The mapping is kept on normal pages, so each kPage faults in on its own and Resident counts
    // kBytes / kPage pages when all are mapped. If mmap fails, pages_ stays null and callers check
    // Data.
    explicit FreshPages(std::size_t bytes) : bytes_(bytes) {
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            pages_ = static_cast<std::uint8_t*>(p);
            ::madvise(p, bytes, MADV_NOHUGEPAGE);
        }
    }
    ~FreshPages() {
        if (pages_ != nullptr) ::munmap(pages_, bytes_);
    }
    FreshPages(const FreshPages&) = delete;
    FreshPages& operator=(const FreshPages&) = delete;

    std::uint8_t* Data() const { return pages_; }
    // mincore gives one byte per page, whose lowest bit is set while the page is resident. A
    // failing call counts as no pages.
    std::size_t Resident() const {
        std::vector<unsigned char> present(bytes_ / kPage);
        if (::mincore(pages_, bytes_, present.data()) != 0) return 0;
        std::size_t count = 0;
        for (unsigned char p : present) count += p & 1;
        return count;
    }

private:
    std::uint8_t* pages_ = nullptr;
    std::size_t bytes_;
};

// Kernels that do not know MADV_POPULATE_WRITE fail this madvise, and the test is then skipped
// rather than failed.
bool SystemFaultsInAhead() {
    FreshPages probe(kPage);
    return probe.Data() != nullptr && ::madvise(probe.Data(), kPage, MADV_POPULATE_WRITE) == 0;
}

TEST(PageWarmer, MapsEveryPageAndLeavesWhatTheFillingThreadWrote) {
    if (!SystemFaultsInAhead()) GTEST_SKIP() << "this kernel cannot fault memory in ahead";
    constexpr std::size_t kBytes = std::size_t{24} << 20;  // several of the warmer's steps, and an odd end
    constexpr std::size_t kPages = kBytes / kPage;
    struct Case {
        const char* what;
        std::size_t filledFromTheEnd;  // bytes the filling thread writes while the warmer runs
    };
    for (const Case c : {Case{"nothing written meanwhile", 0}, Case{"written from the end meanwhile", kBytes},
                         Case{"the top half written meanwhile", kBytes / 2 + 123}}) {
        SCOPED_TRACE(c.what);
        FreshPages memory(kBytes);
        ASSERT_NE(memory.Data(), nullptr);
        ASSERT_EQ(memory.Resident(), 0u);
        PageWarmer warmer;
        warmer.Start(memory.Data(), kBytes);
        // Writes run from the last byte downward while the warmer may still be faulting pages in.
        // With filledFromTheEnd 0 the loop does not run.
        for (std::size_t i = kBytes; i > kBytes - c.filledFromTheEnd; --i)
            memory.Data()[i - 1] = static_cast<std::uint8_t>(i * 7 + 1);
        warmer.Finish();
        // After Finish every page must be resident, including those nobody wrote.
        EXPECT_EQ(memory.Resident(), kPages);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < kBytes; ++i) {
            // Byte i was written by the loop step with i + 1, hence (i + 1) · 7 + 1. Every byte
            // below the filled range must still be the zero of a fresh page.
            const std::uint8_t expected = i >= kBytes - c.filledFromTheEnd ? static_cast<std::uint8_t>((i + 1) * 7 + 1) : 0;
            wrong += memory.Data()[i] != expected;
        }
        EXPECT_EQ(wrong, 0u);
    }
}

}  // namespace
