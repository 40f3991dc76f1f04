// The browser's thumbnails: made once per version of a file within a memory budget, newest request
// first, unreadable files shown by the generic picture, and a worker that stops promptly.
#include "browser_test_support.h"
#include "event_pump.h"
#include "file_browser.h"
#include "thumbnail_cache.h"
#include "thumbnail_decode.h"
#include "thumbnail_folder_model.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QIcon>
#include <QListView>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>

using corvato::ThumbnailCache;
using corvato::ThumbnailFolderModel;
using corvato::ThumbnailKey;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSide = 160;
constexpr int kBrowserSide = corvato::FileBrowser::kThumbnailSide;  // what the browser asks for

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The real decoder, counting its calls and noting their order.
struct CountingDecoder {
    std::atomic<int> entered{0};  // decodes begun, waiting or not
    std::atomic<int> calls{0};    // decodes done
    std::mutex mutex;
    QStringList order;
    std::atomic<bool> open{true};  // while false, every decode waits

    ThumbnailCache::Decoder Function() {
        return [this](const QString& path, int side) {
            ++entered;
            while (!open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++calls;
            {
                const std::lock_guard lock(mutex);
                order << QFileInfo(path).fileName();
            }
            return corvato::DecodeThumbnail(path, side);
        };
    }
};

class Thumbnails : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString Write(const QString& name, int width, int height, unsigned seed = 1) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(browser_test::WriteFile(path, browser_test::JpegBytes(width, height, seed)));
        return path;
    }
    static ThumbnailKey KeyOf(const QString& path) { return ThumbnailKey::Of(QFileInfo(path)); }
    // Waits until the cache has an answer for `key`.
    static std::optional<QImage> WaitFor(ThumbnailCache& cache, const ThumbnailKey& key) {
        PumpUntil([&] { return cache.Find(key).has_value(); }, 10000);
        return cache.Find(key);
    }

    QTemporaryDir folder;
    CountingDecoder decoder;
};

TEST_F(Thumbnails, AFileIsDecodedOncePerVersion) {
    ThumbnailCache cache(kSide, qint64{64} << 20, decoder.Function());
    const QString path = Write("photo.jpg", 640, 480);
    const ThumbnailKey first = KeyOf(path);
    QList<ThumbnailKey> seen;
    QObject::connect(&cache, &ThumbnailCache::thumbnailReady, [&](const ThumbnailKey& key, const QImage& image) {
        seen << key;
        EXPECT_FALSE(image.isNull());
    });
    cache.Request({first});
    cache.Request({first});  // asked again while it waits or is being made
    const std::optional<QImage> made = WaitFor(cache, first);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->size(), QSize(160, 120));
    cache.Request({first});  // asked again once made
    PumpFor(150);
    EXPECT_EQ(decoder.calls, 1);
    EXPECT_EQ(seen, QList<ThumbnailKey>({first}));

    // A new version of the file (other size, later time) is another thumbnail.
    Write("photo.jpg", 300, 400, 7);
    QFile(path).setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime);
    const ThumbnailKey second = KeyOf(path);
    ASSERT_FALSE(second == first);
    EXPECT_FALSE(cache.Find(second).has_value());
    cache.Request({second});
    const std::optional<QImage> remade = WaitFor(cache, second);
    ASSERT_TRUE(remade.has_value());
    EXPECT_EQ(remade->size(), QSize(120, 160));
    EXPECT_EQ(decoder.calls, 2);
    EXPECT_FALSE(cache.Find(first).has_value());
}

TEST_F(Thumbnails, TheCacheKeepsWithinItsBudgetDroppingTheLeastRecentlyUsed) {
    // Room for two 160 × 120 thumbnails of four bytes a pixel, not three.
    ThumbnailCache cache(kSide, 2 * 160 * 120 * 4 + 1000, decoder.Function());
    const ThumbnailKey a = KeyOf(Write("a.jpg", 640, 480)), b = KeyOf(Write("b.jpg", 640, 480)),
                       c = KeyOf(Write("c.jpg", 640, 480));
    for (const ThumbnailKey& key : {a, b}) {
        cache.Request({key});
        ASSERT_TRUE(WaitFor(cache, key));
    }
    ASSERT_TRUE(cache.Find(a));  // a is now used more recently than b
    cache.Request({c});
    ASSERT_TRUE(WaitFor(cache, c));
    EXPECT_TRUE(cache.Find(a).has_value());
    EXPECT_FALSE(cache.Find(b).has_value());
    cache.Request({b});
    ASSERT_TRUE(WaitFor(cache, b));
    EXPECT_EQ(decoder.calls, 4);
}

TEST_F(Thumbnails, TheNewestRequestsComeFirstAndDroppedOnesAreNotMade) {
    ThumbnailCache cache(kSide, qint64{64} << 20, decoder.Function());
    QList<ThumbnailKey> keys;
    for (const char* name : {"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}) keys << KeyOf(Write(name, 64, 48));
    decoder.open = false;
    cache.Request({keys[0]});
    ASSERT_TRUE(PumpUntil([&] { return decoder.entered == 1; }));  // the worker holds 0.jpg
    cache.Request({keys[1], keys[2]});
    cache.Request({keys[3]});
    cache.Request({keys[2]});  // asked again: to the front
    decoder.open = true;
    ASSERT_TRUE(WaitFor(cache, keys[1]));
    {
        const std::lock_guard lock(decoder.mutex);
        EXPECT_EQ(decoder.order, QStringList({"0.jpg", "2.jpg", "3.jpg", "1.jpg"}));
    }

    decoder.open = false;
    cache.Request({keys[4]});
    ASSERT_TRUE(PumpUntil([&] { return decoder.entered == 5; }));
    cache.Request({keys[5]});
    cache.DropPending();  // 4.jpg has begun; 5.jpg is forgotten
    decoder.open = true;
    ASSERT_TRUE(WaitFor(cache, keys[4]));
    PumpFor(150);
    EXPECT_FALSE(cache.Find(keys[5]).has_value());
    EXPECT_EQ(decoder.calls, 5);
}

TEST_F(Thumbnails, DestroyingTheCacheWaitsOnlyForTheThumbnailBeingMade) {
    std::atomic<int> calls{0};
    auto cache = std::make_unique<ThumbnailCache>(kSide, qint64{64} << 20, [&](const QString&, int) {
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return QImage();
    });
    QList<ThumbnailKey> keys;
    for (int i = 0; i < 50; ++i) keys << ThumbnailKey{QString("/nowhere/%1.jpg").arg(i), 1, 1};
    cache->Request(keys);
    ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
    const Clock::time_point start = Clock::now();
    cache.reset();
    EXPECT_LT(MsSince(start), 1000.0);
    EXPECT_LE(calls, 2);
}

// The browser over a folder of good and hostile files.
class BrowserThumbnails : public Thumbnails {
protected:
    void Show() {
        browser = std::make_unique<corvato::FileBrowser>();
        browser->resize(1000, 800);
        browser->show();
        browser->SetFolder(folder.path());
    }
    QListView* List() const { return browser->findChild<QListView*>(); }
    QModelIndex IndexOf(const QString& name) const {
        const int row = browser->Entries()->RowOfName(name);
        return row < 0 ? QModelIndex() : browser->Entries()->index(row);
    }
    ThumbnailFolderModel::ThumbnailState StateOf(const QString& name) const {
        return static_cast<ThumbnailFolderModel::ThumbnailState>(
            IndexOf(name).data(ThumbnailFolderModel::kThumbnailStateRole).toInt());
    }
    bool AllAnswered() const {
        for (int row = 0; row < browser->Entries()->rowCount(); ++row) {
            const QModelIndex index = browser->Entries()->index(row);
            if (index.data(ThumbnailFolderModel::kThumbnailStateRole).toInt() ==
                static_cast<int>(ThumbnailFolderModel::ThumbnailState::kPending))
                return false;
        }
        return true;
    }

    std::unique_ptr<corvato::FileBrowser> browser;
};

TEST_F(BrowserThumbnails, UnreadableFilesShowTheGenericPictureAndTheWorkerCarriesOn) {
    using State = ThumbnailFolderModel::ThumbnailState;
    const QByteArray whole = browser_test::JpegBytes(640, 480);
    QByteArray huge = browser_test::JpegBytes(16, 16);
    const qsizetype sof = huge.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    huge[sof + 5] = '\xEA', huge[sof + 6] = '\x60', huge[sof + 7] = '\xEA', huge[sof + 8] = '\x60';
    struct Case { const char* name; QByteArray bytes; };
    const Case hostile[] = {
        {"cut short.jpg", whole.left(whole.size() / 2)},
        {"empty.jpg", {}},
        {"not a picture.jpg", QByteArray(3000, 'Z')},
        {"claims 60000 x 60000.jpg", huge},
        {"no codec for it.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, '\0')},
    };
    for (const Case& c : hostile) ASSERT_TRUE(browser_test::WriteFile(folder.filePath(c.name), c.bytes));
    ASSERT_TRUE(browser_test::WriteFile(folder.filePath("good.jpg"), whole));
    // Listed under "every file", but not a picture: never opened, shown by the plain file icon.
    ASSERT_TRUE(browser_test::WriteFile(folder.filePath("notes.txt"), whole));
    // A pipe is never listed: a decoder reading it would wait for ever.
    ASSERT_EQ(::mkfifo(folder.filePath("pipe.jpg").toLocal8Bit().constData(), 0600), 0);
    Show();
    EXPECT_FALSE(IndexOf("pipe.jpg").isValid());
    ASSERT_TRUE(PumpUntil([&] { return AllAnswered(); }, 20000));

    const QImage generic = corvato::GenericPictureIcon(kBrowserSide).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const Case& c : hostile) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StateOf(c.name), State::kFailed);
        const QIcon shown = IndexOf(c.name).data(Qt::DecorationRole).value<QIcon>();
        EXPECT_EQ(shown.pixmap(kBrowserSide, kBrowserSide).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), generic);
    }
    EXPECT_EQ(StateOf("good.jpg"), State::kMade);
    EXPECT_EQ(StateOf("notes.txt"), State::kNone);

    // Still working: a photograph added later gets its thumbnail.
    ASSERT_TRUE(browser_test::WriteFile(folder.filePath("later.jpg"), whole));
    browser->SetFolder(folder.path());
    ASSERT_TRUE(PumpUntil([&] { return StateOf("later.jpg") != State::kPending; }, 10000));
    EXPECT_EQ(StateOf("later.jpg"), State::kMade);
    const QIcon shown = IndexOf("later.jpg").data(Qt::DecorationRole).value<QIcon>();
    EXPECT_NE(shown.pixmap(kBrowserSide, kBrowserSide).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), generic);
}

TEST_F(BrowserThumbnails, LeavingAFolderDropsTheThumbnailsStillWaitingThere) {
    const QByteArray large = browser_test::JpegBytes(4000, 3000);
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        paths << folder.filePath(QString("large-%1.jpg").arg(i, 2, 10, QChar('0')));
        ASSERT_TRUE(browser_test::WriteFile(paths.back(), large));
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir("elsewhere"));
    Show();
    ASSERT_TRUE(PumpUntil([&] {
        return StateOf("large-00.jpg") != ThumbnailFolderModel::ThumbnailState::kPending;
    }, 20000));
    browser->SetFolder(folder.filePath("elsewhere"));
    PumpFor(1500);  // time enough to make all twelve, had they still been wanted
    int made = 0;
    for (const QString& path : paths) made += browser->Thumbnails()->Find(KeyOf(path)).has_value() ? 1 : 0;
    EXPECT_LE(made, 6) << "of 12";
}

TEST_F(BrowserThumbnails, ClosingTheBrowserWhileThumbnailsAreMadeEndsQuickly) {
    const QByteArray large = browser_test::JpegBytes(4000, 3000);
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(browser_test::WriteFile(folder.filePath(QString("large-%1.jpg").arg(i, 2, 10, QChar('0'))), large));
    Show();
    ASSERT_TRUE(PumpUntil([&] {
        return StateOf("large-00.jpg") != ThumbnailFolderModel::ThumbnailState::kPending;
    }, 20000));
    ASSERT_FALSE(AllAnswered());  // the worker is still busy
    const Clock::time_point start = Clock::now();
    browser.reset();
    // At most the one thumbnail being made is finished: well under a second, even instrumented.
    EXPECT_LT(MsSince(start), 2000.0);
}

}  // namespace

namespace {

// Every tile is as tall as a whole thumbnail with its name, whether its picture was ready when the
// list first laid itself out or came later: a tile sized while its thumbnail was still being made
// would show a sliver of the picture for good.
TEST_F(BrowserThumbnails, EveryTileHoldsAWholeThumbnailAndItsName) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("a folder"));
    for (const char* name : {"one.jpg", "two.jpg", "three.jpg"}) Write(name, 800, 600);
    Show();
    ASSERT_TRUE(PumpUntil([&] { return AllAnswered(); }, 20000));
    PumpFor(50);
    const int textHeight = List()->fontMetrics().height();
    for (const char* name : {"a folder", "one.jpg", "two.jpg", "three.jpg"}) {
        SCOPED_TRACE(name);
        const QRect tile = List()->visualRect(IndexOf(name));
        EXPECT_GE(tile.height(), kBrowserSide * 3 / 4 + textHeight);
        EXPECT_GE(tile.width(), kBrowserSide * 3 / 4);
    }
}

}  // namespace
