#include "temporary_files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace {

// Enough for every thread of a batch conversion writing at once.
constexpr int kSlots = 64;

enum SlotState : int {
    kFree = 0,
    kReserved = 1,  // held by a writer; the file may not exist yet
    kCreated = 2,   // the file exists; a signal removes it
    kRemoving = 3,  // taken by the signal handler; never handed out again
    kCreating = 4,  // the file is being created; whether it is ours is known in a moment
};

// How long the handler waits for a creation under way on another thread, in 1 ms steps.
constexpr int kCreationWaitSteps = 200;

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the table without locks");

}  // namespace

struct TemporaryFileSlot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
using Slot = TemporaryFileSlot;

// The table: the signal handler has no other way to find the files. A program that installs the
// handler exports it by this name (see tools/ombrina), because the codec plugin carries its own
// copy of this code and must list its files where the program's handler looks.
extern "C" Slot OmbrinaTemporaryFiles[kSlots];
Slot OmbrinaTemporaryFiles[kSlots];

namespace {

Slot* Table() {
    static Slot* const table = [] {
        void* shared = ::dlsym(RTLD_DEFAULT, "OmbrinaTemporaryFiles");
        return shared != nullptr ? static_cast<Slot*>(shared) : OmbrinaTemporaryFiles;
    }();
    return table;
}

// The table the installed handler clears, chosen before it is installed.
Slot* gHandlerTable = nullptr;

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveAndDie(int signal) {
    const int savedErrno = errno;
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = gHandlerTable[i];
        for (int step = 0; slot.state.load() == kCreating && step < kCreationWaitSteps; ++step) {
            struct timespec pause {0, 1000000};
            ::nanosleep(&pause, nullptr);
        }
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
    gHandlerTable = Table();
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
            if (Table()[i].state.compare_exchange_strong(expected, kReserved)) slot_ = i;
        }
        if (slot_ < 0) return;
    } else {
        // Back to reserved before the name changes under the handler's eyes.
        int expected = kCreated;
        Table()[slot_].state.compare_exchange_strong(expected, kReserved);
        if (Table()[slot_].state.load() != kReserved) return;
    }
    std::memcpy(Table()[slot_].path, path, length + 1);
}

void TemporaryFileEntry::BeginCreating() {
    if (slot_ < 0) return;
    sigset_t handled;
    sigemptyset(&handled);
    for (int signal : kSignals) sigaddset(&handled, signal);
    signalsHeld_ = ::pthread_sigmask(SIG_BLOCK, &handled, &heldMask_) == 0;
    int expected = kReserved;
    Table()[slot_].state.compare_exchange_strong(expected, kCreating);
}

void TemporaryFileEntry::EndCreating(int outcome) {
    if (slot_ < 0) return;
    for (int expected : {kCreating, kReserved})
        if (Table()[slot_].state.compare_exchange_strong(expected, outcome)) break;
    if (signalsHeld_) ::pthread_sigmask(SIG_SETMASK, &heldMask_, nullptr);
    signalsHeld_ = false;
}

void TemporaryFileEntry::Created() { EndCreating(kCreated); }

void TemporaryFileEntry::NotCreated() { EndCreating(kReserved); }

void TemporaryFileEntry::Release() {
    if (slot_ < 0) return;
    // A slot the handler has taken stays taken: the program is ending.
    if (signalsHeld_) EndCreating(kReserved);
    for (int expected : {kCreated, kReserved})
        if (Table()[slot_].state.compare_exchange_strong(expected, kFree)) break;
    slot_ = -1;
}
