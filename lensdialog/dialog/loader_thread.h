// The dialog's background decoder: the user-interface thread hands it the path of each newly
// selected photograph, and it posts the decoded picture back as kUmPhotoLoaded, so that flicking
// through a folder never blocks the window. Only the newest request counts.
#pragma once

#include "picture/bitmap.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QObject;

namespace corvato {

// Decodes the photograph at `path`; null when it cannot be read. The picture's file name is the path.
using PhotoDecoder = std::function<Ref<Bitmap24>(const std::string& path)>;

// The engine's picture loading, with the reader's own limits for hostile files.
Ref<Bitmap24> DecodePhoto(const std::string& path);

class LoaderThread {
public:
    // Decoded pictures go to `dialog` (kUmPhotoLoaded: word the Bitmap24* with one reference that the
    // receiver consumes, long the lens index at the time of loading). An empty `decoder` means
    // DecodePhoto. The thread starts at once.
    explicit LoaderThread(QObject* dialog, PhotoDecoder decoder = {});
    ~LoaderThread();
    LoaderThread(const LoaderThread&) = delete;
    LoaderThread& operator=(const LoaderThread&) = delete;

    // Asks for `path` to be decoded (an empty path decodes nothing). False when the shared path could
    // not be had within its wait, or the thread has been stopped: the request is then dropped.
    bool Request(const std::string& path);
    void SetLensIndex(int index);

    // Waits up to `timeout` until the thread has nothing left to decode; true when it is idle.
    bool WaitIdle(std::chrono::milliseconds timeout);

    // Ends the thread: queued requests are dropped, the current decode finishes (waited for up to
    // 6 s; a thread that takes longer is left to end on its own and posts nothing more). Pictures
    // already posted stay in the dialog's queue: the dialog must take them out and release them.
    void Stop();
    bool Running() const { return thread_.joinable(); }

    static constexpr std::chrono::milliseconds kPathWait{10000};
    static constexpr std::chrono::milliseconds kStopWait{6000};

private:
    struct Shared;
    static void Run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace corvato
