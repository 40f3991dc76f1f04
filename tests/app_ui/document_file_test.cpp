// The File menu's document commands: a document saved under a name opens again as it was, the
// window title names it, a file that cannot be read is refused without touching the open
// document, and a document file on the command line is opened rather than offered.
#include "app_test_support.h"
#include "document/oskerra_doc.h"
#include "document_pictures.h"
#include "main_frame.h"
#include "oskerra_app.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

using oskerra::CMainFrame;
using oskerra::DocumentFileAction;

// One call to the document file dialog, as recorded by the stub in MakeFrame: the action asked for
// and the name suggested. Tests count these to tell whether a command asked for a name at all.
struct FileDialogCall {
    DocumentFileAction action;
    QString suggested;
};

// Every frame built by MakeFrame shares `answer` and `fileCalls`. A second window in the same test
// reads the same answer and appends to the same log, so indices keep counting across windows.
class DocumentFileTest : public CleanSettingsTest {
protected:
    void SetUp() override {
        CleanSettingsTest::SetUp();
        // The temporary folder must exist before Path() builds names in it; without it, every file
        // check below would be meaningless.
        ASSERT_TRUE(folder.isValid());
        frame = MakeFrame();
    }
    // The stub returns whatever `answer` holds when the dialog is called, not when the frame is
    // made. The lambda captures `this`, so the frame must not outlive the fixture.
    std::unique_ptr<CMainFrame> MakeFrame() {
        auto made = std::make_unique<CMainFrame>(
            std::make_unique<oskerra::LensFileOpener>("/opt/ombrina/bin", dialog.Function()));
        made->SetDocumentFileDialog([this](QWidget*, DocumentFileAction action, const QString& suggested) {
            fileCalls.push_back({action, suggested});
            return answer;
        });
        return made;
    }
    // Runs the menu item with this command id, as the user would.
    void Trigger(CMainFrame& target, int id) {
        // Walks each top-level menu and fires the first item whose data matches. An id found in no
        // menu fails the test instead of silently doing nothing.
        for (QAction* menu : target.menuBar()->actions())
            for (QAction* item : menu->menu()->actions())
                if (item->data().toInt() == id) return item->trigger();
        ADD_FAILURE() << "no menu item " << id;
    }
    // Makes the fake lens dialog accept (answer 1) and fill its record as FillAcceptedRecord does
    // for `kind`, then opens through the control bar. This gives the document a picture before any
    // save.
    void OpenPhotograph(int kind) {
        dialog.answer = 1;
        dialog.fill = [kind](Corvato::COpenLensFile& record) { FillAcceptedRecord(record, kind); };
        ASSERT_TRUE(frame->ControlBar()->OpenLensPhotograph(""));
    }
    QString Path(const QString& name) const { return folder.path() + "/" + name; }

    QTemporaryDir folder;
    FakeLensDialog dialog;
    QString answer;  // what the file dialog answers
    std::vector<FileDialogCall> fileCalls;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(DocumentFileTest, ASavedDocumentOpensAgainAsItWasAndTheTitleNamesIt) {
    // Runs once for a panorama (kind 3) and once for an ordinary picture (kind 0). Each round
    // builds a fresh window and clears the log, so indices 0 and 1 below mean this round's save
    // and open.
    for (int kind : {3, 0}) {
        SCOPED_TRACE(kind);
        frame = MakeFrame();
        fileCalls.clear();
        OpenPhotograph(kind);
        // Changing the view marks the document modified, which a successful save must clear.
        frame->Document().SetViewDirection(0.5, -0.25, 1.5);
        ASSERT_TRUE(frame->Document().IsModified());
        // For kind 3 this gives kept3.pan in the temporary folder. The title check expects that
        // bare file name followed by the program name.
        answer = Path(QString("kept%1.pan").arg(kind));
        // 57604 is the item the menu test lists as save-as; it asks the dialog for a name with
        // kSave.
        Trigger(*frame, 57604);
        ASSERT_EQ(fileCalls.size(), 1u);
        EXPECT_EQ(fileCalls[0].action, DocumentFileAction::kSave);
        ASSERT_TRUE(QFile::exists(answer));
        EXPECT_FALSE(frame->Document().IsModified());
        EXPECT_EQ(frame->windowTitle(), QString("kept%1.pan - Ombrina２").arg(kind));

        // A second window with a fresh document. Its open command gets the same `answer`, so it
        // reads back the file just written.
        auto reopened = MakeFrame();
        Trigger(*reopened, 57601);
        ASSERT_EQ(fileCalls.size(), 2u);
        EXPECT_EQ(fileCalls[1].action, DocumentFileAction::kOpen);
        const COskerraDoc& was = frame->Document();
        const COskerraDoc& now = reopened->Document();
        // The stored form tells only an ordinary picture from a panorama.
        EXPECT_EQ(now.LensType() == 0, kind == 0);
        EXPECT_EQ(now.GetPanorama() != nullptr, kind != 0);
        EXPECT_EQ(now.PictureBytes(), was.PictureBytes());
        EXPECT_EQ(now.ViewText(), was.ViewText());
        // Pan, tilt and zoom are compared only for a panorama, against the values set before
        // saving.
        if (kind != 0) {
            EXPECT_DOUBLE_EQ(now.Pan(), 0.5);
            EXPECT_DOUBLE_EQ(now.Tilt(), -0.25);
            EXPECT_DOUBLE_EQ(now.Zoom(), 1.5);
        }
        EXPECT_EQ(reopened->DocumentPath(), answer);
        EXPECT_EQ(reopened->windowTitle(), QString("kept%1.pan - Ombrina２").arg(kind));
        // Button 1016 is off while there is no picture, so its being on shows the reopened
        // document has one.
        EXPECT_TRUE(reopened->ControlBar()->Button(1016)->isEnabled());
    }
}

TEST_F(DocumentFileTest, SavingOverwritesTheDocumentsFileAndAsksForANameOnlyWithoutOne) {
    // The first save has no document file yet, so it asks for a name. That file is then removed,
    // so its reappearance after the second save shows the save wrote to the remembered path and
    // not to the new `answer`.
    OpenPhotograph(3);
    answer = Path("first.pan");
    Trigger(*frame, 57603);  // no file yet: asks for one
    ASSERT_EQ(fileCalls.size(), 1u);
    EXPECT_EQ(fileCalls[0].action, DocumentFileAction::kSave);
    ASSERT_TRUE(QFile::exists(answer));
    QFile::remove(answer);
    answer = Path("other.pan");
    Trigger(*frame, 57603);  // now it writes its own file without asking
    // Still one dialog call, so the second save did not ask for a name.
    EXPECT_EQ(fileCalls.size(), 1u);
    EXPECT_TRUE(QFile::exists(Path("first.pan")));
    EXPECT_FALSE(QFile::exists(Path("other.pan")));
}

TEST_F(DocumentFileTest, AFileThatCannotBeReadIsRefusedAndTheOpenDocumentStays) {
    // A good document is first saved as shown.pan. Each bad file must then leave the picture,
    // panorama, title and path unchanged, with exactly one message.
    OpenPhotograph(3);
    answer = Path("shown.pan");
    Trigger(*frame, 57604);
    const std::vector<std::uint8_t> before = frame->Document().PictureBytes();
    const QString title = frame->windowTitle();

    struct Case {
        const char* name;
        QByteArray bytes;  // null: no file at all
    };
    // QByteArray() is null, so no file is written. QByteArray("") is empty but not null, so
    // empty.pan does exist, with zero bytes.
    const Case cases[] = {{"missing.pan", QByteArray()},
                          {"junk.pan", QByteArray("not a document at all, just words")},
                          {"empty.pan", QByteArray("")},
                          {"photo.jpg.pan", QByteArray("\\xFF\\xD8\\xFF\\xE0 broken jpeg")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = Path(c.name);
        if (!c.bytes.isNull()) {
            QFile file(answer);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        // Each case gets a fresh recorder, so the count of one covers this case's message alone.
        MessageRecorder messages;
        Trigger(*frame, 57601);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], OskerraStrings().Text(61451));
        EXPECT_EQ(frame->Document().PictureBytes(), before);
        EXPECT_NE(frame->Document().GetPanorama(), nullptr);
        EXPECT_EQ(frame->windowTitle(), title);
        EXPECT_EQ(frame->DocumentPath(), Path("shown.pan"));
    }
}

TEST_F(DocumentFileTest, AFailedSaveReportsItAndKeepsTheDocumentsFile) {
    // A save-as into a folder that does not exist must fail with a message. The window's path and
    // title, and the earlier file byte for byte, must stay as they were.
    OpenPhotograph(3);
    answer = Path("mine.pan");
    Trigger(*frame, 57604);
    // The saved bytes are read now, to compare with the file after the failed attempt.
    QFile kept(answer);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray keptBytes = kept.readAll();
    kept.close();

    MessageRecorder messages;
    answer = Path("no such folder/elsewhere.pan");
    Trigger(*frame, 57604);
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_FALSE(QFile::exists(answer));
    EXPECT_EQ(frame->DocumentPath(), Path("mine.pan"));
    EXPECT_EQ(frame->windowTitle(), "mine.pan - Ombrina２");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), keptBytes);
}

TEST_F(DocumentFileTest, ADocumentOnTheCommandLineIsOpenedNotOffered) {
    // Builds the whole application with a document path as its only argument. The fake lens dialog
    // must never be called, because the document is opened directly.
    const QString document = Path("given.PAN");
    // Writes a kind 2 document at 64 × 48 pixels. The upper-case extension appears unchanged in
    // the title below.
    ASSERT_TRUE(SaveTestDocument(document, 2, {64, 48}));
    QDir(folder.path()).mkpath("run");
    oskerra::AppEnvironment env;
    // All folders live inside the temporary folder, and the version and date are fixed, so the
    // start does not depend on the machine.
    env.programPath = folder.path() + "/bin/oskerra";
    env.runtimeFolder = folder.path() + "/run";
    env.dataFolder = folder.path() + "/data";
    env.version = "1.2.3";
    env.today = QDate(2026, 12, 13);
    env.openDialog = dialog.Function();
    oskerra::COskerraApp app(env);
    // An empty optional from InitInstance is taken here as a normal start.
    EXPECT_FALSE(app.InitInstance({document}).has_value());
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_TRUE(dialog.calls.empty());
    EXPECT_EQ(app.MainFrame()->Document().LensType(), 2);
    EXPECT_NE(app.MainFrame()->Document().GetPanorama(), nullptr);
    EXPECT_EQ(app.MainFrame()->windowTitle(), "given.PAN - Ombrina２");
}

}  // namespace
