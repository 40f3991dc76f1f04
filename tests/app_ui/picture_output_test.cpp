// Saving and copying pictures from the main window: the control bar's save and copy buttons with
// their messages, the clipboard's picture, the save dialog's set-up, and the resolution dialog
// driven through its own widgets, however it is closed.
#include "app_test_support.h"
#include "document/oskerra_doc.h"
#include "document_pictures.h"
#include "main_frame.h"
#include "oskerra_settings.h"
#include "picture_output_commands.h"
#include "resolution_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using oskerra::CMainFrame;
using oskerra::CResolutionDlg;
using oskerra::MessageIcon;

// A message the hook caught instead of showing a box: its text and its icon.
struct ShownMessage {
    QString text;
    MessageIcon icon;
};

// Routes every message box into `messages` and scripts the picture save dialog through `answer`,
// counting how many times it runs.
class PictureOutputTest : public CleanSettingsTest {
protected:
    void SetUp() override {
        CleanSettingsTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The hook is global and captures `this`, so it is set for each test and cleared in
        // TearDown. Otherwise later tests would call into a destroyed fixture.
        oskerra::SetMessageBoxHook(
            [this](QWidget*, const QString& text, MessageIcon icon) { messages.push_back({text, icon}); });
    }
    void TearDown() override {
        oskerra::SetMessageBoxHook({});
        CleanSettingsTest::TearDown();
    }
    // The save dialog stub returns `answer` as it is at the moment of the click. An empty string
    // is what these tests use for a cancelled dialog.
    std::unique_ptr<CMainFrame> MakeFrame() {
        auto made = std::make_unique<CMainFrame>(
            std::make_unique<oskerra::LensFileOpener>("/opt/ombrina/bin", dialog.Function()));
        made->PictureOutput()->SetFileDialog([this](QWidget*) {
            ++fileDialogRuns;
            return answer;
        });
        return made;
    }
    // Opens through the control bar with the fake dialog accepting, then fixes the object size.
    // The output sizes checked below then do not depend on the window's size.
    void OpenPhotograph(CMainFrame& frame, int kind) {
        dialog.answer = 1;
        dialog.fill = [kind](Corvato::COpenLensFile& record) { FillAcceptedRecord(record, kind); };
        ASSERT_TRUE(frame.ControlBar()->OpenLensPhotograph(""));
        // The window sized the object to its client area; the sizes below are those of the
        // default extent.
        frame.Document().SetExtent(8000, 6000);
    }
    // A disabled button fails the test with its id instead of a click that silently does nothing.
    void Click(CMainFrame& frame, int id) {
        QWidget* button = frame.ControlBar()->Button(id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString Path(const QString& name) const { return folder.path() + "/" + name; }

    QTemporaryDir folder;
    FakeLensDialog dialog;
    QString answer;
    int fileDialogRuns = 0;
    std::vector<ShownMessage> messages;
};

// Each case opens a panorama in a fresh window and clicks 1016. A written file must read back at
// 320 × 256, the size for the fixed 8000 × 6000 extent at the default 96 dpi. A failure must give
// exactly one stop message, and a cancel none.
TEST_F(PictureOutputTest, SaveWritesWhatTheViewShowsOrSaysWhyNot) {
    struct Case {
        const char* name;
        QString answer;
        bool written;
        int message;  // 0 for none
    };
    const Case cases[] = {
        {"jpeg", "view.jpg", true, 0},
        {"bitmap", "view.bmp", true, 0},
        {"cancelled", "", false, 0},
        {"missing folder", "no such folder/view.jpg", false, 61454},
        {"a folder in the way", "taken.jpg", false, 61455},
    };
    // A folder named taken.jpg sits where the file would go, so writing it must fail.
    ASSERT_TRUE(QDir(folder.path()).mkdir("taken.jpg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = MakeFrame();
        OpenPhotograph(*frame, 3);
        messages.clear();
        fileDialogRuns = 0;
        // An empty case answer stays empty instead of becoming the folder path with a trailing
        // slash.
        answer = c.answer.isEmpty() ? QString() : Path(c.answer);
        Click(*frame, 1016);
        EXPECT_EQ(fileDialogRuns, 1);
        if (c.written) {
            // Reads the written file back through the picture library to check its size.
            const Ref<Bitmap24> back = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(answer.toLocal8Bit().constData()));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->Width(), 320);
            EXPECT_EQ(back->Height(), 256);
        }
        if (c.message == 0) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, OskerraStrings().Text(c.message));
        EXPECT_EQ(messages[0].icon, MessageIcon::kStop);
    }
}

TEST(PictureOutputImage, TopLineFirstInRedGreenBlue) {
    // 2 × 2: top line red, green; bottom line blue, white (memory row 0 is the bottom line).
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(picture && picture->Create(2, 2));
    // Each pixel is stored as blue, green, red, so 255,0,0 is blue and 0,0,255 is red.
    const std::uint8_t bottom[] = {255, 0, 0, 255, 255, 255};
    const std::uint8_t top[] = {0, 0, 255, 0, 255, 0};
    std::memcpy(picture->GetRows()[0], bottom, 6);
    std::memcpy(picture->GetRows()[1], top, 6);
    // OutputImage has to turn the bottom-up rows the right way up and reorder each pixel to red,
    // green, blue.
    const QImage image = oskerra::OutputImage(*picture);
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
    // A bitmap never given a size yields a null image.
    Ref<Bitmap24> empty = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_TRUE(oskerra::OutputImage(*empty).isNull());
}

TEST_F(PictureOutputTest, CopyPutsOnlyTheLatestPictureOnTheClipboard) {
    // Copies at resolution index 0, then at index 3. For the ordinary picture, 8000 × 6000
    // hundredths of a millimetre is about 3.15 × 2.36 inches. At 72 dpi that truncates to 226 ×
    // 170, and at 300 dpi to 944 × 708.
    for (int kind : {3, 0}) {
        SCOPED_TRACE(kind);
        auto frame = MakeFrame();
        OpenPhotograph(*frame, kind);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Text is put on the clipboard first, so the empty-text check below shows the copy cleared
        // it.
        clipboard->setText("before");
        messages.clear();

        frame->Document().SetResolutionIndex(0);
        // The picture that is copied, as the document makes it.
        const Ref<Bitmap24> expected = frame->Document().MakeOutputPicture();
        ASSERT_TRUE(expected);
        const QImage want = oskerra::OutputImage(*expected);
        Click(*frame, 1017);
        QImage first = clipboard->image();
        EXPECT_TRUE(clipboard->text().isEmpty());  // the clipboard was emptied first
        ASSERT_EQ(first.size(), kind == 0 ? QSize(226, 170) : QSize(256, 192));
        EXPECT_EQ(first.convertToFormat(QImage::Format_RGB888), want);
        // No output renderer is left on the document once the copy is done.
        EXPECT_EQ(frame->Document().GetOutputViewRenderer(), nullptr);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "画像をクリップボードにコピーしました。");
        EXPECT_EQ(messages[0].icon, MessageIcon::kInformation);

        frame->Document().SetResolutionIndex(3);
        Click(*frame, 1017);
        EXPECT_EQ(clipboard->image().size(), kind == 0 ? QSize(944, 708) : QSize(960, 736));
        EXPECT_EQ(messages.size(), 2u);
    }
}

// With no picture, both buttons are off, so the commands are called directly. Each returns false
// without changing the clipboard, writing a file or showing a message.
TEST_F(PictureOutputTest, NothingToCopyOrSaveSaysNothing) {
    auto frame = MakeFrame();  // no picture yet: the buttons are off, the commands do nothing
    QGuiApplication::clipboard()->setText("kept");
    answer = Path("none.jpg");
    EXPECT_FALSE(frame->PictureOutput()->Copy());
    EXPECT_FALSE(frame->PictureOutput()->Save());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_FALSE(QFile::exists(answer));
    EXPECT_TRUE(messages.empty());
}

TEST(PictureSaveDialog, OffersJpegAndBitmapUnderTheDefaultName) {
    // The dialog is only prepared and read back, never shown. selectedFiles already holds the
    // offered name with the default suffix added.
    QFileDialog dialog;
    oskerra::PreparePictureFileDialog(dialog);
    EXPECT_EQ(dialog.windowTitle(), "ファイル名を指定してください");
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"JPG,JPEGファイル(*.jpg,*.jpeg) (*.jpg *.jpeg)",
                                                 "BITMAPファイル(*.bmp) (*.bmp)"}));
    EXPECT_EQ(dialog.defaultSuffix(), "jpg");
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    const QStringList selected = dialog.selectedFiles();
    ASSERT_EQ(selected.size(), 1);
    // The name offered, with the extension a name without one gets.
    EXPECT_EQ(QFileInfo(selected[0]).fileName(), "デフォルト.jpg");
}

// Runs `act` on the resolution dialog once it is up and modal.
void WhenDialogShows(const std::function<void(CResolutionDlg&)>& act) {
    // A zero-delay timer fires once the modal dialog's own event loop is running, so the caller
    // can click and block. If some other window is modal, it is closed so the test cannot hang.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<CResolutionDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no resolution dialog";
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        act(*dialog);
    });
}

// The dialog is built directly on a document set to index 2, so the list must start on its third
// entry, 150.
TEST_F(PictureOutputTest, ResolutionDialogListsTheTableAndStartsAtTheDocumentsChoice) {
    auto frame = MakeFrame();
    frame->Document().SetResolutionIndex(2);
    CResolutionDlg dialog(frame->Document(), frame.get());
    EXPECT_EQ(dialog.windowTitle(), "画像の保存・コピーの解像度");
    // The list is found by the object name 1016 and must be the same widget Combo() returns.
    QComboBox* combo = dialog.findChild<QComboBox*>("1016");
    ASSERT_EQ(combo, dialog.Combo());
    ASSERT_EQ(combo->count(), 4);
    const QStringList entries{" 72", " 96", "150", "300"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(combo->itemText(i), entries[i]);
    EXPECT_EQ(combo->currentIndex(), 2);
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>()) labels.append(label->text());
    EXPECT_TRUE(labels.contains("スクリーン解像度：")) << labels.join(',').toStdString();
    EXPECT_TRUE(labels.contains("dpi"));
}

TEST_F(PictureOutputTest, TheLastChoiceCountsHoweverTheDialogCloses) {
    // Settings are wiped for each case, so the list always starts at 96. Two Down presses go 96,
    // 150, 300. The last choice must reach the document and the stored settings whether OK or Esc
    // closed the dialog.
    struct Case {
        const char* name;
        int presses;  // Down presses in the list, from 96
        bool byOk;
        int dpi;
    };
    const Case cases[] = {
        {"Esc after choosing 300", 2, false, 300},
        {"OK after choosing 150", 1, true, 150},
        {"Esc without a choice", 0, false, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(SettingsFolder()).removeRecursively();
        auto frame = MakeFrame();
        ASSERT_EQ(frame->Document().OutputDpi(), 96);
        bool acted = false;
        // The action is scheduled before the click, because the modal dialog blocks inside Click
        // until it closes.
        WhenDialogShows([&](CResolutionDlg& dlg) {
            acted = true;
            QComboBox* combo = dlg.Combo();
            combo->setFocus();
            for (int i = 0; i < c.presses; ++i) QTest::keyClick(combo, Qt::Key_Down);
            if (c.byOk) {
                QPushButton* ok = dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
                QTest::mouseClick(ok, Qt::LeftButton);
            } else {
                QTest::keyClick(&dlg, Qt::Key_Escape);
            }
        });
        Click(*frame, 1018);
        EXPECT_TRUE(acted);
        EXPECT_EQ(frame->Document().OutputDpi(), c.dpi);
        EXPECT_EQ(oskerra::ReadResolution(), c.dpi);
        // A new window starts from the remembered resolution.
        EXPECT_EQ(MakeFrame()->Document().OutputDpi(), c.dpi);
    }
}

TEST_F(PictureOutputTest, TheToolsMenuOpensTheResolutionDialog) {
    // The Tools item 32786 opens the resolution dialog inside the window without forwarding a
    // command. Choosing index 0 and closing must set 72 dpi and store it.
    auto frame = MakeFrame();
    std::vector<int> routed;
    QObject::connect(frame.get(), &CMainFrame::menuCommand, [&routed](int id) { routed.push_back(id); });
    bool shown = false;
    WhenDialogShows([&](CResolutionDlg& dlg) {
        shown = true;
        dlg.Combo()->setCurrentIndex(0);
        dlg.close();
    });
    QAction* item = nullptr;
    for (QAction* menu : frame->menuBar()->actions())
        for (QAction* action : menu->menu()->actions())
            if (action->data().toInt() == 32786) item = action;
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(routed.empty());
    EXPECT_EQ(frame->Document().OutputDpi(), 72);
    EXPECT_EQ(oskerra::ReadResolution(), 72);
}

}  // namespace
