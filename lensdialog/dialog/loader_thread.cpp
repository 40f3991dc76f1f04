#include "loader_thread.h"

#include "dialog_messages.h"
#include "sync_event.h"
#include "thread_message_queue.h"
#include "timed_mutex.h"
#include "window_message.h"

#include <atomic>
#include <mutex>

namespace corvato {

// Everything the thread touches lives here, owned jointly, so that a thread which outlives its
// stop wait (a huge photograph still decoding) never reaches into a destroyed dialog.
struct LoaderThread::Shared {
    PhotoDecoder decoder;
    ThreadMessageQueue queue;
    TimedMutex pathMutex;
    std::string path;                                // guarded by pathMutex
    SyncEvent idle{SyncEvent::ResetMode::kManual, true};
    SyncEvent finished{SyncEvent::ResetMode::kManual, false};
    std::atomic<int> lensIndex{0};
    // The receiver of decoded pictures; cleared when the thread is stopped. Posting happens under
    // the lock, so after Stop has cleared it nothing more arrives at the dialog.
    std::mutex sinkMutex;
    QObject* dialog = nullptr;

    bool LoadRequestWaiting() {
        WindowMessage message;
        return queue.Peek(message, kTmLoadPhoto, kTmLoadPhoto, false);
    }
};

Ref<Bitmap24> DecodePhoto(const std::string& path) {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture) return {};
    picture->SetFileName(path.c_str());
    if (picture->Load() != 0) return {};
    picture->SetFileName(path.c_str());
    return picture;
}

LoaderThread::LoaderThread(QObject* dialog, PhotoDecoder decoder) : shared_(std::make_shared<Shared>()) {
    shared_->decoder = decoder ? std::move(decoder) : PhotoDecoder(&DecodePhoto);
    shared_->dialog = dialog;
    thread_ = std::thread(&LoaderThread::Run, shared_);
}

LoaderThread::~LoaderThread() { Stop(); }

bool LoaderThread::Request(const std::string& path) {
    if (!Running()) return false;
    TimedLock lock(shared_->pathMutex, kPathWait);
    if (!lock.Owns()) return false;
    shared_->path = path;
    // Busy from the moment of asking, so that a wait for idleness right after this cannot slip in
    // before the thread has seen the request.
    shared_->idle.Reset();
    shared_->queue.Post(kTmLoadPhoto);
    return true;
}

void LoaderThread::SetLensIndex(int index) { shared_->lensIndex.store(index); }

bool LoaderThread::WaitIdle(std::chrono::milliseconds timeout) { return shared_->idle.WaitFor(timeout); }

void LoaderThread::Stop() {
    if (!thread_.joinable()) return;
    WindowMessage dropped;
    while (shared_->queue.Peek(dropped, kTmLoadPhoto, kTmLoadPhoto, true)) {
    }
    shared_->queue.Post(kTmQuit);
    const bool ended = shared_->finished.WaitFor(kStopWait);
    {
        std::lock_guard<std::mutex> lock(shared_->sinkMutex);
        shared_->dialog = nullptr;
    }
    if (ended)
        thread_.join();
    else
        thread_.detach();
    shared_->idle.Set();
}

void LoaderThread::Run(const std::shared_ptr<Shared>& shared) {
    WindowMessage message;
    for (;;) {
        if (!shared->queue.Get(message, kTmFirst, kTmLast) || message.id == kTmQuit) break;
        if (message.id != kTmLoadPhoto) continue;
        std::string path;
        {
            TimedLock lock(shared->pathMutex, kPathWait);
            if (!lock.Owns()) continue;
            WindowMessage older;
            while (shared->queue.Peek(older, kTmLoadPhoto, kTmLoadPhoto, true)) {
            }
            path = shared->path;
        }
        if (!path.empty()) {
            Ref<Bitmap24> picture = shared->decoder(path);
            // A newer request makes this picture stale: it is dropped here rather than taken in.
            if (picture && !shared->LoadRequestWaiting()) {
                std::lock_guard<std::mutex> lock(shared->sinkMutex);
                if (shared->dialog != nullptr) {
                    Bitmap24* handed = picture.release();
                    if (!PostWindowMessage(shared->dialog, kUmPhotoLoaded, reinterpret_cast<std::uintptr_t>(handed),
                                           shared->lensIndex.load()))
                        handed->Release();
                }
            }
        }
        TimedLock lock(shared->pathMutex, kPathWait);
        if (!shared->LoadRequestWaiting()) shared->idle.Set();
    }
    shared->finished.Set();
}

}  // namespace corvato
