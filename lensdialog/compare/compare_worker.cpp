/*
 * Makes the comparison thumbnails on a thread of their own. The constructor copies the picture
 * into Shared and starts a thread running Shared::Run, which makes one thumbnail per profile in
 * order and appends each under the lock. The owner collects them with TakeThumbnails and polls
 * Finished. Stop sets cancelled, which Run checks before each profile, and waits on the condition
 * variable for done.
 */
#include "compare_worker.h"

#include "dib_image.h"
#include "filter_step.h"
#include "filter_view.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace corvato {

namespace {

constexpr int kThumbnailSide = 150;

}  // namespace

// What the thread and its owner share. The thread keeps it alive itself, so that an owner that
// stops waiting may go away.
struct CompareWorker::Shared {
    mutable std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool cancelled = false;
    std::vector<Thumbnail> made;  // not yet taken
    Ref<Bitmap24> picture;        // the thread's own copy
    FilterParams params{};
    int profileCount = 0;
    QSize size;

    bool Cancelled() {
        std::lock_guard<std::mutex> hold(lock);
        return cancelled;
    }

    void Run() {
        for (int profile = 0; profile < profileCount && !Cancelled(); ++profile) {
            QImage thumbnail = picture ? MakeCompareThumbnail(*picture, size, profile, params) : QImage();
            // Null thumbnails are skipped, so a profile can be missing from what the owner takes.
            if (thumbnail.isNull()) continue;
            std::lock_guard<std::mutex> hold(lock);
            made.push_back({profile, std::move(thumbnail)});
        }
        picture = {};  // released by the thread that used it last
        // done is set and notified under the lock Stop waits with, so its wake-up cannot be
        // missed.
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        ended.notify_all();
    }
};

QSize CompareThumbnailSize(int width, int height) {
    if (width <= 0 || height <= 0) return {kThumbnailSide, kThumbnailSide};
    const int longer = std::max(width, height), shorter = std::min(width, height);
    // For 400 × 300: 150 / 400 × 300 = 112.5, truncated to 112, giving 150 × 112; 300 × 400 gives
    // 112 × 150.
    const int other = static_cast<int>(static_cast<double>(kThumbnailSide) / longer * shorter);
    // A very thin picture such as 1000 × 1 gives 0.15, truncated to 0.
    if (other <= 0) return {kThumbnailSide, kThumbnailSide};
    return width >= height ? QSize(kThumbnailSide, other) : QSize(other, kThumbnailSide);
}

QImage MakeCompareThumbnail(const Bitmap24& picture, QSize size, int profile, FilterParams params) {
    auto thumbnail = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!thumbnail || thumbnail->Create(size.width(), size.height()) != 1) return {};
    DrawScaled(*thumbnail, picture);
    if (profile != 0) ApplyFilterProfile(*thumbnail, profile, params);
    QImage image;
    CopyTopDownRgb32(*thumbnail, image);
    return image;
}

CompareWorker::CompareWorker(const Bitmap24& picture, FilterParams params, int profileCount)
    : shared_(std::make_shared<Shared>()), size_(CompareThumbnailSize(picture.Width(), picture.Height())) {
    // An empty picture leaves the copy null, so Run makes no thumbnails and simply ends.
    if (picture.Width() > 0 && picture.Height() > 0)
        shared_->picture = Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(picture.GetBits(), picture.Width(), picture.Height()));
    shared_->params = params;
    shared_->profileCount = profileCount;
    shared_->size = size_;
    // The lambda holds its own copy of shared_, which keeps Shared alive after a detach.
    thread_ = std::thread([shared = shared_] { shared->Run(); });
}

CompareWorker::~CompareWorker() { Stop(); }

std::vector<CompareWorker::Thumbnail> CompareWorker::TakeThumbnails() {
    std::lock_guard<std::mutex> hold(shared_->lock);
    // Leaving made empty hands each thumbnail over exactly once.
    return std::exchange(shared_->made, {});
}

bool CompareWorker::Finished() const {
    std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->done;
}

bool CompareWorker::Stop(int waitMs) {
    bool ended = false;
    {
        std::unique_lock<std::mutex> hold(shared_->lock);
        shared_->cancelled = true;
        // A negative wait counts as 0, so the predicate is only checked without waiting.
        ended = shared_->ended.wait_for(hold, std::chrono::milliseconds(std::max(waitMs, 0)),
                                        [this] { return shared_->done; });
    }
    // After an earlier Stop has joined or detached, joinable is false, so the destructor's Stop
    // does neither again.
    if (thread_.joinable()) {
        if (ended)
            thread_.join();
        else
            thread_.detach();  // it holds what it needs and reports to nobody
    }
    return ended;
}

}  // namespace corvato
