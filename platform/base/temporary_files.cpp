#include "temporary_files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// Enough for every thread of a batch conversion writing at once.
constexpr int kSlots = 64;

enum SlotState : int {
    kFree = 0,
    kReserved = 1,  // held by a writer; the file may not exist yet
    kCreated = 2,   // the file exists; a signal removes it
    kRemoving = 3,  // taken by the signal handler; never handed out again
};

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the table without locks");

// The one table of the process: the signal handler has no other way to find the files.
Slot gSlots[kSlots];

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveAndDie(int signal) {
    const int savedErrno = errno;
    for (Slot& slot : gSlots) {
        int expected = kCreated;
        if (slot.state.compare_exchange_strong(expected, kRemoving)) ::unlink(slot.path);
    }
    errno = savedErrno;
    // The handler was installed for one use: the signal raised again now ends the program with the
    // status the signal gives, once this handler returns and unblocks it.
    ::raise(signal);
}

}  // namespace

void RemoveTemporaryFilesOnSignals() {
    for (int signal : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = RemoveAndDie;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals) sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

void TemporaryFileEntry::Reserve(const char* path) {
    const std::size_t length = path != nullptr ? std::strlen(path) : PATH_MAX;
    if (length >= PATH_MAX) {
        Release();
        return;
    }
    if (slot_ < 0) {
        for (int i = 0; i < kSlots && slot_ < 0; ++i) {
            int expected = kFree;
            if (gSlots[i].state.compare_exchange_strong(expected, kReserved)) slot_ = i;
        }
        if (slot_ < 0) return;
    } else {
        // Back to reserved before the name changes under the handler's eyes.
        int expected = kCreated;
        gSlots[slot_].state.compare_exchange_strong(expected, kReserved);
        if (gSlots[slot_].state.load() != kReserved) return;
    }
    std::memcpy(gSlots[slot_].path, path, length + 1);
}

void TemporaryFileEntry::Created() {
    if (slot_ < 0) return;
    int expected = kReserved;
    gSlots[slot_].state.compare_exchange_strong(expected, kCreated);
}

void TemporaryFileEntry::Release() {
    if (slot_ < 0) return;
    // A slot the handler has taken stays taken: the program is ending.
    for (int expected : {kCreated, kReserved})
        if (gSlots[slot_].state.compare_exchange_strong(expected, kFree)) break;
    slot_ = -1;
}
