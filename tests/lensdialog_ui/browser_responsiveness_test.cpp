// The browser keeps answering while it makes thumbnails of large photographs: walking through a
// folder of them with the keys never leaves the user waiting for the window.
#include "browser_test_support.h"
#include "event_pump.h"
#include "file_browser.h"
#include "thumbnail_folder_model.h"
#include "ui_stall_probe.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

using State = corvato::ThumbnailFolderModel::ThumbnailState;

constexpr int kPhotographs = 20;
// Generous for a loaded shared machine; decoding even one of these photographs on the GUI thread
// takes longer than this.
constexpr double kLongestStallMs = 250.0;

TEST(BrowserResponsiveness, WalkingThroughLargePhotographsWithTheKeysNeverStallsTheWindow) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // One 4000 × 3000 photograph written under many names: each is a file of its own to the browser.
    const QByteArray photograph = browser_test::JpegBytes(4000, 3000);
    ASSERT_FALSE(photograph.isEmpty());
    QStringList paths;
    for (int i = 0; i < kPhotographs; ++i) {
        paths << folder.filePath(QString("photo-%1.jpg").arg(i, 2, 10, QChar('0')));
        ASSERT_TRUE(browser_test::WriteFile(paths.back(), photograph));
    }

    UiStallProbe probe;
    probe.Start();
    corvato::FileBrowser browser;
    browser.resize(900, 700);
    browser.show();
    browser.SetFolder(folder.path());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    QStringList chosen;
    QObject::connect(&browser, &corvato::FileBrowser::selectionChanged, [&](const QString& p) { chosen << p; });
    auto* list = browser.findChild<QListView*>();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    PumpFor(20);

    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 1; i < kPhotographs; ++i) {
        PumpFor(30);
        QTest::keyClick(list, Qt::Key_Right);
    }
    EXPECT_EQ(chosen, paths);
    auto allMade = [&] {
        for (int row = 0; row < browser.Entries()->rowCount(); ++row)
            if (browser.Entries()->index(row).data(corvato::ThumbnailFolderModel::kThumbnailStateRole).toInt() !=
                static_cast<int>(State::kMade))
                return false;
        return true;
    };
    EXPECT_TRUE(PumpUntil(allMade, 60000));
    probe.Stop();

    std::printf("longest GUI stall while walking %d photographs of 4000 x 3000 (%.1f MB each): %.1f ms (%ld ticks)\n",
                kPhotographs, static_cast<double>(photograph.size()) / 1e6, probe.LongestGapMs(), probe.Ticks());
    ::testing::Test::RecordProperty("longest_stall_ms", static_cast<int>(probe.LongestGapMs()));
    EXPECT_LT(probe.LongestGapMs(), kLongestStallMs);
}

}  // namespace
