// The main window: title, menus, status panes, the white client area, always maximised, and which
// dropped files it offers in the lens-file dialog.
#include "app_test_support.h"
#include "main_frame.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

using oskerra::CMainFrame;

// The window's lens-file opener calls the fake dialog, so drops can be observed through
// `dialog.calls`.
class MainFrameTest : public CleanSettingsTest {
protected:
    void SetUp() override {
        CleanSettingsTest::SetUp();
        frame = std::make_unique<CMainFrame>(
            std::make_unique<oskerra::LensFileOpener>("/opt/ombrina/bin", dialog.Function()));
    }
    // Sends a drag-enter and then a drop at the window's centre, carrying the paths as local file
    // URLs. If the enter is refused, the helper stops before the drop.
    void Drop(const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
        QMimeData data;
        data.setUrls(urls);
        const QPointF at(frame->width() / 2.0, frame->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &drop);
    }
    FakeLensDialog dialog;
    std::unique_ptr<CMainFrame> frame;
};

// Of the nine paths, only those whose last part ends in jpe, jpeg, bmp or jpg (in any case) reach
// the dialog, in the order dropped. For example, /p.jpg/eight has its dot in a folder name, so it
// is skipped like png or .txt.
TEST_F(MainFrameTest, DroppedPhotographsAreOfferedInOrderAndOtherFilesSkipped) {
    frame->setAcceptDrops(true);
    frame->show();
    Drop({"/p/one.JpE", "/p/two.png", "/p/three.jpeg", "/p/four.PNG", "/p/five.Bmp", "/p/six.jpg.txt",
          "/p/seven.JPG", "/p.jpg/eight", "/p/nine"});
    ASSERT_EQ(dialog.calls.size(), 4u);
    EXPECT_EQ(dialog.calls[0].fileName, "/p/one.JpE");
    EXPECT_EQ(dialog.calls[1].fileName, "/p/three.jpeg");
    EXPECT_EQ(dialog.calls[2].fileName, "/p/five.Bmp");
    EXPECT_EQ(dialog.calls[3].fileName, "/p/seven.JPG");
}

// Only the text after the last dot counts, so a.tar.jpg is accepted and a.jpg.gz is not. A name
// with no dot, a trailing dot or an empty path is refused.
TEST(DroppedFileKinds, ExtensionsAreComparedWithoutCase) {
    struct Case {
        const char* path;
        bool openable;
    };
    const Case cases[] = {
        {"a.jpg", true}, {"a.JPG", true}, {"a.jPeG", true}, {"a.JpE", true}, {"a.bmp", true}, {"a.BMP", true},
        {"a.png", false}, {"a.PNG", false}, {"a.jpgx", false}, {"a.jp", false}, {"jpg", false}, {"a.", false},
        {"a.tar.jpg", true}, {"a.jpg.gz", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(oskerra::IsOpenableDrop(QString::fromUtf8(c.path)), c.openable);
    }
}

// The test asks for a normal window, yet it must come up maximised. The client area must be white
// at both corners and the centre before any picture is opened.
TEST_F(MainFrameTest, TheWindowComesUpMaximisedWithItsTitleAndAWhiteClientArea) {
    frame->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(frame->windowTitle(), "Ombrina２");
    const QImage client = frame->ClientArea()->grab().toImage();
    ASSERT_FALSE(client.isNull());
    for (const QPoint& at : {QPoint(0, 0), QPoint(client.width() / 2, client.height() / 2),
                             QPoint(client.width() - 1, client.height() - 1)})
        EXPECT_EQ(client.pixelColor(at), QColor(Qt::white));
}

// Checks each menu's title and every item's text and id in order, with id 0 standing for a
// separator. Only items marked as routed are triggered, and each must arrive through menuCommand.
TEST_F(MainFrameTest, MenusCarryTheirTextsAndCommandIds) {
    struct Item {
        const char* text;  // empty for a separator
        int id;
        bool routedToTheApplication;  // the document's own commands stay in the window
    };
    struct Menu {
        const char* title;
        std::vector<Item> items;
    };
    const Menu expected[] = {
        {"ﾌｧｲﾙ(&F)",
         {{"開く(&O)...", 57601, false},
          {"上書き保存(&S)", 57603, false},
          {"名前を付けて保存(&A)...", 57604, false},
          {"", 0, false},
          {"印刷(&P)...", 57607, false},
          {"印刷ﾌﾟﾚﾋﾞｭｰ(&V)", 57609, false},
          {"", 0, false},
          {"ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", 57665, true}}},
        // The resolution dialog is the window's own: it needs the window's document.
        {"ﾂｰﾙ(&T)", {{"解像度設定(&R)...", 32786, false}, {"アップデート...", 32787, true}}},
        {"ﾍﾙﾌﾟ(&H)", {{"Ombrina２のﾊﾞｰｼﾞｮﾝ情報(&A)...", 57664, true}}},
    };
    const QList<QAction*> menus = frame->menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    std::vector<int> routed;
    // Records every id the window forwards, so an item the window should keep would show up here.
    QObject::connect(frame.get(), &CMainFrame::menuCommand, [&routed](int id) { routed.push_back(id); });
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menus[i]->text(), QString::fromUtf8(expected[i].title));
        const QList<QAction*> items = menus[i]->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[i].items.size()));
        for (qsizetype k = 0; k < items.size(); ++k) {
            const Item& item = expected[i].items[static_cast<std::size_t>(k)];
            // An item is a separator exactly when the table gives it id 0; separators have no text
            // or id to check.
            EXPECT_EQ(items[k]->isSeparator(), item.id == 0);
            if (item.id == 0) continue;
            EXPECT_EQ(items[k]->text(), QString::fromUtf8(item.text));
            EXPECT_EQ(items[k]->data().toInt(), item.id);
            // Items the window handles itself are checked for text and id only; they are never
            // fired.
            if (!item.routedToTheApplication) continue;
            items[k]->trigger();
            ASSERT_FALSE(routed.empty());
            EXPECT_EQ(routed.back(), item.id);
        }
    }
    // The full list shows each routed item arrived once, in menu order, and nothing else was
    // forwarded.
    EXPECT_EQ(routed, (std::vector<int>{57665, 32787, 57664}));
}

// The four panes must appear in the order kana, caps lock, num lock, scroll lock.
TEST_F(MainFrameTest, TheStatusBarShowsTheFourLockKeyPanes) {
    const QList<QLabel*> panes = frame->IndicatorPanes();
    ASSERT_EQ(panes.size(), 4);
    const char* texts[] = {"ｶﾅ", "CAP", "NUM", "SCRL"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(panes[i]->text(), QString::fromUtf8(texts[i]));
}

}  // namespace
