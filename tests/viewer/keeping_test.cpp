// Keeping what one sees: saving and copying the view, the files opened lately, and a window that
// explains itself.
#include "viewer_fixture.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>

#include <csignal>
#include <sys/resource.h>

namespace {

double MeanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

QImage Rgb32(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

class KeepingTest : public ViewerTest {
protected:
    // A sphere opened and turned away from its first view, with the panel hidden, as shown.
    QImage OpenTurnedAndShown() {
        OpenAndWait(SavedPicture("sphere.png", MarkedSphere()));
        Player().ShowInfo(false);
        Player().SetHorizontalAngle(0.6);
        Player().SetVerticalAngle(0.2);
        Player().SetZoomRatio(0.7);
        EXPECT_TRUE(PumpUntil([this] { return Player().GetZoomRatio() == 0.7; }));
        PumpFor(150);
        return Shown().copy(QRect(QPoint(0, 0), ViewSize()));
    }
};

TEST_F(KeepingTest, SavesTheViewAsShownAtTheWindowsSizeOrAChosenOne) {
    const QImage shown = OpenTurnedAndShown();
    for (const char* name : {"view.png", "view.bmp", "view.jpg"}) {
        const QString path = PathOf(name);
        ASSERT_TRUE(window_->SaveViewAs(path, ViewSize())) << name;
        const QImage saved(path);
        ASSERT_EQ(saved.size(), ViewSize()) << name;
        if (!QString(name).endsWith(".jpg"))
            EXPECT_EQ(Rgb32(saved), Rgb32(shown)) << name;
        else
            EXPECT_LT(MeanDifference(Rgb32(saved), Rgb32(shown)), 3.0) << name;
    }
    // A larger picture of the same view: the same field across, so the same middle.
    const QSize large(1000, 700);
    ASSERT_TRUE(window_->SaveViewAs(PathOf("large.png"), large));
    const QImage saved(PathOf("large.png"));
    ASSERT_EQ(saved.size(), large);
    const QImage small = Rgb32(saved.scaled(ViewSize().width(), ViewSize().width() * 700 / 1000, Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation));
    const QImage middle = Rgb32(shown.copy(0, (shown.height() - small.height()) / 2, small.width(), small.height()));
    EXPECT_LT(MeanDifference(small, middle), 12.0);
}

TEST_F(KeepingTest, CopiesTheViewToTheClipboard) {
    const QImage shown = OpenTurnedAndShown();
    window_->Actions().copy->trigger();
    EXPECT_EQ(Rgb32(QApplication::clipboard()->image()), Rgb32(shown));
    EXPECT_EQ(window_->Actions().copy->shortcut(), QKeySequence(QKeySequence::Copy));
}

TEST_F(KeepingTest, ASaveThatFailsLeavesTheOldFileAsItWas) {
    OpenTurnedAndShown();
    const QString path = PathOf("keep.bmp");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    const auto oldContents = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll() == "old contents";
    };
    // Too little room for the new picture: the write runs out part way (as on a full disk).
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        MessageBoxAnswer answer;
        EXPECT_FALSE(window_->SaveViewAs(path, QSize(800, 600)));
        EXPECT_FALSE(answer.text.isEmpty());
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_TRUE(oldContents());
    // Types it cannot write and sizes it cannot draw are refused before anything is touched.
    for (const auto& [name, size] : {std::pair{"keep.bmp", QSize(0, 10)}, std::pair{"keep.tif", QSize(100, 100)}}) {
        MessageBoxAnswer answer;
        EXPECT_FALSE(window_->SaveViewAs(PathOf(name), size)) << name;
        EXPECT_FALSE(answer.text.isEmpty()) << name;
    }
    EXPECT_TRUE(oldContents());
    EXPECT_FALSE(QFile::exists(PathOf("keep.tif")));
}

TEST_F(KeepingTest, RemembersTheFilesOpenedLatelyForTheNextStart) {
    window_->Recent().Clear();
    const QString first = SavedPicture("first.png", MarkedSphere());
    const QString second = SavedPicture("second.jpg", MarkedSphere());
    OpenAndWait(first);
    OpenAndWait(second);
    OpenAndWait(first);
    EXPECT_EQ(window_->Recent().Paths(), QStringList({first, second}));
    // The settings live where the organisation and the program say, under the user's config folder.
    const QString stored = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           "/Quenta/ombrina-viewer.conf";
    EXPECT_TRUE(QFile::exists(stored)) << stored.toStdString();

    // A new start offers them in the File menu and opens one from there.
    window_ = std::make_unique<ViewerWindow>();
    window_->show();
    QMenu* recent = window_->Actions().recent;
    emit recent->aboutToShow();
    const QList<QAction*> entries = recent->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0]->text().contains("first.png"));
    EXPECT_TRUE(entries[1]->text().contains("second.jpg"));
    entries[1]->trigger();
    ASSERT_TRUE(PumpUntil([this] { return Player().GetZoomRatio() != 0; }));
    EXPECT_TRUE(window_->windowTitle().contains("second.jpg"));
    EXPECT_EQ(window_->Recent().Paths().front(), second);

    // A file that has gone since is dropped from the list when it is asked for.
    QFile::remove(first);
    emit recent->aboutToShow();
    MessageBoxAnswer answer;
    recent->actions()[1]->trigger();
    EXPECT_FALSE(answer.text.isEmpty());
    EXPECT_EQ(window_->Recent().Paths(), QStringList({second}));
}

QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* a : actions)
        if (!a->isSeparator()) texts << a->text();
    return texts;
}

TEST_F(KeepingTest, SpeaksJapaneseExplainsTheEmptyWindowAndKeepsRoomForStripAndPanel) {
    EXPECT_EQ(Texts(window_->menuBar()->actions()), QStringList({"ファイル", "編集", "表示"}));
    const QList<QAction*> menus = window_->menuBar()->actions();
    EXPECT_EQ(Texts(menus[0]->menu()->actions()), QStringList({"開く…", "最近使ったファイル", "表示画像を保存…", "終了"}));
    EXPECT_EQ(Texts(menus[1]->menu()->actions()), QStringList({"コピー"}));
    EXPECT_EQ(Texts(menus[2]->menu()->actions()), QStringList({"全画面表示"}));

    const auto hintShown = [this] {
        for (QLabel* label : window_->findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains("ドロップ")) return true;
        return false;
    };
    EXPECT_TRUE(hintShown());
    OpenAndWait(SavedPicture("sphere.png", MarkedSphere()));
    EXPECT_FALSE(hintShown());

    // The strip (96 × 192) and the panel (200 × 72 from the view's corner) still fit.
    window_->resize(40, 40);
    PumpFor(50);
    EXPECT_GE(Player().GetWindow()->width(), 96 + 200);
    EXPECT_GE(Player().GetWindow()->height(), 192);
}

}  // namespace
