// A large copy into fresh memory shared out over threads. Most of such a copy is the kernel faulting
// in and clearing the new pages, which several cores do side by side.
#pragma once

#include <cstddef>

// Copies `bytes` bytes from `from` to `to` (not overlapping) on up to `threads` threads, the calling
// one among them; copies of less than a few megabytes, or when no thread can be started, run on the
// calling thread alone.
void CopyOnThreads(void* to, const void* from, std::size_t bytes, int threads);
