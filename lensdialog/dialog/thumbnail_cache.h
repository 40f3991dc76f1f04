// Thumbnails of the file browser, made on a worker thread of their own and kept, within a memory
// budget, for as long as the file they show stays the same.
#pragma once

#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace corvato {

// One version of one file: a thumbnail stays valid while the file keeps its size and modification time.
struct ThumbnailKey {
    QString path;
    qint64 size = -1;
    qint64 modifiedMs = 0;

    static ThumbnailKey Of(const QFileInfo& info);
    bool operator==(const ThumbnailKey&) const = default;
};

class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    // Makes one thumbnail on the worker thread: a null image when the file cannot be read.
    using Decoder = std::function<QImage(const QString& path, int side)>;

    // Thumbnails fit a `side` × `side` square; together they hold at most about `budgetBytes`.
    ThumbnailCache(int side, qint64 budgetBytes, Decoder decoder, QObject* parent = nullptr);
    // Waits for the thumbnail being made, if any, and drops every request still waiting.
    ~ThumbnailCache() override;
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    int Side() const { return side_; }

    // The thumbnail made for exactly this version of the file: nothing when none is ready, a null
    // image when the file could not be read as a picture.
    std::optional<QImage> Find(const ThumbnailKey& key);

    // Asks for thumbnails; the first of `keys` is made first, and all of them before anything asked
    // for earlier. Files already made, being made or waiting are not asked for twice.
    void Request(const QList<ThumbnailKey>& keys);

    // Forgets every request not begun yet: what they were for is no longer shown.
    void DropPending();

signals:
    // On the thread the cache belongs to; `image` is null when the file could not be read.
    void thumbnailReady(const corvato::ThumbnailKey& key, const QImage& image);

protected:
    bool event(QEvent* event) override;

private:
    struct Entry {
        ThumbnailKey key;
        QImage image;
        qint64 bytes = 0;
        quint64 lastUse = 0;
    };

    void Work();
    // Hands out, on the cache's own thread, what the worker finished since the last time.
    void DeliverFinished();
    // Both with mutex_ held.
    void Store(const ThumbnailKey& key, const QImage& image);
    void KeepWithinBudget();

    const int side_;
    const qint64 budgetBytes_;
    const Decoder decoder_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ThumbnailKey> pending_;
    std::optional<ThumbnailKey> inProgress_;
    // Made, not yet announced. The results wait here, under the lock, rather than inside the posted
    // message: the message only says that there are some.
    std::deque<std::pair<ThumbnailKey, QImage>> finished_;
    std::unordered_map<QString, Entry> entries_;
    qint64 storedBytes_ = 0;
    quint64 useClock_ = 0;
    bool stopping_ = false;
    std::thread worker_;  // last: it starts once everything it uses exists
};

}  // namespace corvato
