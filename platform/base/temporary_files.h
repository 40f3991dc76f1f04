// Temporary files that an interrupted program must not leave behind. A program that writes files
// through ReplacingFile may ask that SIGINT, SIGTERM and SIGHUP first remove every temporary file
// still being written, then end the program as the signal would have (same exit status).
//
// The handler may run at any moment on any thread, so the files it removes are kept in a fixed
// table that it can read without locks or allocation.
#pragma once

#include <csignal>

// Installs the removing handlers for SIGINT, SIGTERM and SIGHUP. A signal that the program was
// started with ignored (as `nohup` and background jobs do) stays ignored. A program that calls this
// exports its table under the name OmbrinaTemporaryFiles (linker option --export-dynamic-symbol), so
// that plugins, which carry their own copy of this code, list their files in it too.
void RemoveTemporaryFilesOnSignals();

// A place in the table. Reserve it with the name before the file is created, mark it created once
// the file exists, and release it when the file is gone or renamed. A name too long for the table,
// or a full table, gives a place that does nothing: the file is then simply not removed by a signal.
class TemporaryFileEntry {
public:
    TemporaryFileEntry() = default;
    ~TemporaryFileEntry() { Release(); }
    TemporaryFileEntry(const TemporaryFileEntry&) = delete;
    TemporaryFileEntry& operator=(const TemporaryFileEntry&) = delete;

    // Takes a place for `path` (or names a new path in the place already held). The handler leaves
    // the file alone until Created: a name that turns out to be taken is someone else's file.
    void Reserve(const char* path);
    // Call right before creating the file, then Created or NotCreated right after. The file shows in
    // its folder before the creating call returns; a signal in between must neither skip it nor
    // remove a file of the same name that turned out to be someone else's. So the handled signals
    // wait in this thread meanwhile, and a handler running on another thread waits for the outcome.
    void BeginCreating();
    // The file now exists and is ours: a signal removes it from now on.
    void Created();
    // The name was taken or the file could not be made: back to reserved.
    void NotCreated();
    // Gives the place up.
    void Release();

private:
    void EndCreating(int outcome);

    int slot_ = -1;
    bool signalsHeld_ = false;
    sigset_t heldMask_{};
};
