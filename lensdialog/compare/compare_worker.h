// The image comparison's worker: the comparison picture under every filter profile in turn, made
// small, on a thread of its own, so that the window shows each thumbnail as soon as it is ready.
#pragma once

#include "corvato_filters.h"
#include "picture/bitmap.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <thread>
#include <vector>

namespace corvato {

// The thumbnail size for a picture of width × height: the longer side 150, the other in proportion
// (truncated); 150 × 150 when either comes out not positive.
QSize CompareThumbnailSize(int width, int height);

// `picture` drawn scaled into a new picture of `size`, filtered with `profile` (0: as it is) and the
// measurement `params`, the right way up as an RGB32 image. A null image when memory runs out.
QImage MakeCompareThumbnail(const Bitmap24& picture, QSize size, int profile, FilterParams params);

// Thumbnails are handed over through a lock of our own, which the window's thread looks into on a
// timer: no event crosses the threads, so nothing the worker made is touched by the window's thread
// without that lock having been taken in between.
class CompareWorker {
public:
    struct Thumbnail {
        int profile = 0;
        QImage picture;
    };

    // Starts at once on a copy of `picture` (made here, on the caller's thread: engine pictures are
    // used by one thread at a time) for the profiles 0 … profileCount − 1, in order.
    CompareWorker(const Bitmap24& picture, FilterParams params, int profileCount);
    // Stops the worker (Stop with the default wait).
    ~CompareWorker();
    CompareWorker(const CompareWorker&) = delete;
    CompareWorker& operator=(const CompareWorker&) = delete;

    // The thumbnails made since the last call, in profile order.
    std::vector<Thumbnail> TakeThumbnails();
    // True once the worker has ended: every profile made, or stopped.
    bool Finished() const;

    // Asks the worker to stop before its next profile and waits up to `waitMs` for it. A worker
    // that has not ended by then is left to end on its own (it holds all it uses). True when it had
    // ended.
    bool Stop(int waitMs = 5000);

    QSize ThumbnailSize() const { return size_; }

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    QSize size_;
};

}  // namespace corvato
