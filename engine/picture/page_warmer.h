// Fresh picture memory faulted in on another thread while this one fills it. A decoder writing a
// large picture into new pages spends about a third of its time in the kernel taking page faults;
// a second core that has nothing else to do meanwhile can take them instead. The pages are only
// mapped, never written, so whatever the filling thread has put there stays as it is.
#pragma once

#include <cstddef>
#include <thread>

class PageWarmer {
public:
    PageWarmer() = default;
    ~PageWarmer() { Finish(); }
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;

    // Starts faulting in the page-aligned `pages` (`bytes` long, whole pages) from the end down, the
    // order in which a bottom-up picture is filled from its top line. Nothing happens when no thread
    // can be started or the system cannot fault in ahead; the memory then faults in as it is used.
    void Start(void* pages, std::size_t bytes);
    // Waits until the thread has gone through all the pages.
    void Finish();

private:
    std::thread thread_;
};
