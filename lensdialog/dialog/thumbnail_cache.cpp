#include "thumbnail_cache.h"

#include "dialog_messages.h"
#include "window_message.h"

#include <QDateTime>

#include <algorithm>

namespace corvato {

namespace {
// A failed file still takes a place in the cache, so that it is not tried again and again.
constexpr qint64 kFailureBytes = 256;
}  // namespace

ThumbnailKey ThumbnailKey::Of(const QFileInfo& info) {
    return {info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch()};
}

ThumbnailCache::ThumbnailCache(int side, qint64 budgetBytes, Decoder decoder, QObject* parent)
    : QObject(parent), side_(side), budgetBytes_(budgetBytes), decoder_(std::move(decoder)),
      worker_([this] { Work(); }) {}

ThumbnailCache::~ThumbnailCache() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

std::optional<QImage> ThumbnailCache::Find(const ThumbnailKey& key) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(key.path);
    if (found == entries_.end() || !(found->second.key == key)) return std::nullopt;
    found->second.lastUse = ++useClock_;
    return found->second.image;
}

void ThumbnailCache::Request(const QList<ThumbnailKey>& keys) {
    {
        const std::lock_guard lock(mutex_);
        // Backwards, each to the front: the first key ends up first in line.
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            const auto made = entries_.find(key->path);
            if (made != entries_.end() && made->second.key == *key) continue;
            if (inProgress_ && *inProgress_ == *key) continue;
            std::erase_if(pending_, [&](const ThumbnailKey& waiting) { return waiting.path == key->path; });
            pending_.push_front(*key);
        }
    }
    wake_.notify_one();
}

void ThumbnailCache::DropPending() {
    const std::lock_guard lock(mutex_);
    pending_.clear();
}

void ThumbnailCache::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (stopping_) return;
        const ThumbnailKey key = pending_.front();
        pending_.pop_front();
        inProgress_ = key;
        lock.unlock();
        QImage image;
        try {
            image = decoder_(key.path, side_);
        } catch (...) {
            image = QImage();  // out of memory in the middle of a picture: shown as unreadable
        }
        lock.lock();
        inProgress_.reset();
        if (stopping_) return;
        Store(key, image);
        finished_.emplace_back(key, image);
        // One message for however many are finished before the cache's thread gets to them.
        if (finished_.size() == 1) PostWindowMessage(this, kBmThumbnailsMade);
    }
}

bool ThumbnailCache::event(QEvent* event) {
    const WindowMessage* message = MessageOf(event);
    if (message == nullptr || message->id != kBmThumbnailsMade) return QObject::event(event);
    event->accept();
    DeliverFinished();
    return true;
}

void ThumbnailCache::DeliverFinished() {
    std::deque<std::pair<ThumbnailKey, QImage>> finished;
    {
        const std::lock_guard lock(mutex_);
        finished.swap(finished_);
    }
    for (const auto& [key, image] : finished) emit thumbnailReady(key, image);
}

void ThumbnailCache::Store(const ThumbnailKey& key, const QImage& image) {
    Entry& entry = entries_[key.path];
    storedBytes_ -= entry.bytes;
    entry.key = key;
    entry.image = image;
    entry.bytes = image.isNull() ? kFailureBytes : static_cast<qint64>(image.sizeInBytes());
    entry.lastUse = ++useClock_;
    storedBytes_ += entry.bytes;
    KeepWithinBudget();
}

void ThumbnailCache::KeepWithinBudget() {
    // The newest entry stays even when it alone is over the budget: it is about to be shown.
    while (storedBytes_ > budgetBytes_ && entries_.size() > 1) {
        const auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        storedBytes_ -= oldest->second.bytes;
        entries_.erase(oldest);
    }
}

}  // namespace corvato
