// The entry points' flow: what each kind of source answers, a preparation that fails, the owner and
// the loading note while the job is prepared, the reference kept while the dialog runs, and the lens
// files a photograph without a lens takes from the library's folder.
#include "snapshot_fixture.h"

#include "lens/lens_model.h"
#include "loading_note.h"
#include "shipped_lenses.h"
#include "snapshot_strings.h"

#include <QFile>

#include <optional>

namespace snapshot_test {
namespace {

using namespace snapshot;

enum class Kind { kLens, kPanorama, kPicture };

// Holds one object of each kind. The photograph is 400 × 300, which the lens test's numbers rely
// on.
struct Sources {
    Ref<LensImage> lens = MakeLensPhotograph(400, 300, "/photos/photo.jpg");
    Ref<Panorama> panorama = MakePanorama(512, 256, "/photos/panorama.jpg");
    Ref<Bitmap24> picture = MakePicture(320, 240, "/photos/picture.bmp");

    // Sets only the pointer for the chosen kind and leaves the other two null.
    SnapshotSource Of(Kind kind) const {
        SnapshotSource source;
        if (kind == Kind::kLens) source.lensImage = lens.get();
        if (kind == Kind::kPanorama) source.panorama = panorama.get();
        if (kind == Kind::kPicture) source.picture = picture.get();
        return source;
    }
};

using ExportTest = SnapshotUiTest;

struct EndCase {
    const char* name;
    Kind kind;
    int command;        // the link chosen first
    int completion;     // the completion dialog's answer (0: none expected)
    int thenCommand;    // a link chosen after going on (0: none)
    int expected;
};

TEST_F(ExportTest, EachSourceAnswersAsItsEntryPointPromises) {
    // Only the lens source reports how it ended: cancelled, closed, printed, copied or saved. In
    // every case shown here, the panorama and picture sources end with kEndClosed. After going on
    // from a completion, a later Cancel all still wins.
    const EndCase cases[] = {
        {"lens, cancel all", Kind::kLens, kCancelAllLinkId, 0, 0, kEndCancelledAll},
        {"lens, close", Kind::kLens, kCloseLinkId, 0, 0, kEndClosed},
        {"lens, printed and closed", Kind::kLens, kPrintLinkId, kCloseDialogButtonId, 0, kEndPrinted},
        {"lens, copied and closed", Kind::kLens, kCopyLinkId, kCloseDialogButtonId, 0, kEndCopied},
        {"lens, saved and closed", Kind::kLens, kSaveLinkId, kCloseDialogButtonId, 0, kEndSaved},
        {"lens, printed, went on, cancelled", Kind::kLens, kPrintLinkId, kContinueButtonId, kCancelAllLinkId,
         kEndCancelledAll},
        {"panorama, cancel all", Kind::kPanorama, kCancelAllLinkId, 0, 0, kEndClosed},
        {"panorama, printed and closed", Kind::kPanorama, kPrintLinkId, kCloseDialogButtonId, 0, kEndClosed},
        {"picture, cancel all", Kind::kPicture, kCancelAllLinkId, 0, 0, kEndClosed},
        {"picture, printed and closed", Kind::kPicture, kPrintLinkId, kCloseDialogButtonId, 0, kEndClosed},
        {"picture, saved and closed", Kind::kPicture, kSaveLinkId, kCloseDialogButtonId, 0, kEndClosed},
    };
    // The answer used whenever the save link asks for a file, so saving runs without a real file
    // dialog.
    saveAnswer_ = SaveAnswer{folder_.filePath("saved"), 1};
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sources sources;
        ModalScript script;
        // The steps run in order: the first link, then the answer to the completion dialog, then
        // the second link.
        script.Then(ChooseCommand(c.command));
        if (c.completion != 0) script.Then(AnswerCompletion(c.completion));
        if (c.thenCommand != 0) script.Then(ChooseCommand(c.thenCommand));
        EXPECT_EQ(Run(sources.Of(c.kind)), c.expected);
        // Finished confirms that every scripted step was used, so no expected dialog was skipped.
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_TRUE(messages_.empty()) << messages_.front().text.toStdString();
}

TEST_F(ExportTest, FailedPreparationTellsTheUserAndOpensNoDialog) {
    QTemporaryDir emptyFolder;
    ASSERT_TRUE(emptyFolder.isValid());
    struct Case {
        const char* name;
        bool withPhotograph;
        std::string folder;
    };
    // One case passes no object at all. The other passes a photograph but a folder with no lens
    // files. Both must fail during preparation.
    const Case cases[] = {
        {"no object", false, SNAPSHOT_BIN_DIR},
        {"photograph without lens files", true, emptyFolder.path().toStdString() + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        Sources sources;
        SnapshotSource source;
        if (c.withPhotograph) source.lensImage = sources.lens.get();
        bool dialogShown = false;
        ModalScript script;
        script.Then([&](QWidget* modal) {
            // Returns false for any other modal, so the script does not take it as its step.
            if (qobject_cast<SnapshotDialog*>(modal) == nullptr) return false;
            dialogShown = true;
            modal->close();
            return true;
        });
        EXPECT_EQ(Run(source, c.folder), kEndClosed);
        EXPECT_FALSE(dialogShown);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text, SnapshotText(snapshot_string::kPreparationFailed));
        EXPECT_EQ(messages_[0].icon, MessageIcon::kStop);
        // The owner is enabled again even though preparation failed.
        EXPECT_TRUE(owner_->isEnabled());
    }
}

// Notes, in order, the owner's enabled changes, the loading note's showing and hiding and the
// dialog's showing.
class PreparationWatcher : public QObject {
public:
    // Installed on the application, so events for the owner, the loading note and the dialog all
    // pass through this filter.
    PreparationWatcher(QWidget* owner) : owner_(owner) { qApp->installEventFilter(this); }
    ~PreparationWatcher() override { qApp->removeEventFilter(this); }
    std::vector<std::string> seen;
    QString noteText;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == owner_ && event->type() == QEvent::EnabledChange)
            seen.push_back(owner_->isEnabled() ? "owner enabled" : "owner disabled");
        // The cast checks whether the object is a LoadingNote, and its text is captured at the
        // moment it is shown.
        if (auto* note = dynamic_cast<LoadingNote*>(object)) {
            if (event->type() == QEvent::Show) {
                seen.push_back("note shown");
                noteText = note->Message();
            }
            if (event->type() == QEvent::Hide) seen.push_back("note hidden");
        }
        // A Show that directly follows an earlier dialog Show is ignored, so the same appearance
        // is recorded only once.
        if (qobject_cast<SnapshotDialog*>(object) != nullptr && event->type() == QEvent::Show &&
            (seen.empty() || seen.back() != "dialog shown"))
            seen.push_back("dialog shown");
        // Returning false only watches events. They still reach their targets.
        return false;
    }

private:
    QWidget* owner_;
};

TEST_F(ExportTest, OwnerIsDisabledAndTheNoteShownOnlyWhilePreparing) {
    Sources sources;
    PreparationWatcher watcher(owner_.get());
    ModalScript script;
    script.Then(ChooseCommand(kCloseLinkId));
    Run(sources.Of(Kind::kLens));
    // The note appears only while the owner is disabled. The dialog appears only after the owner
    // is enabled again.
    const std::vector<std::string> expected{"owner disabled", "note shown", "note hidden", "owner enabled",
                                            "dialog shown"};
    EXPECT_EQ(watcher.seen, expected);
    // The note names the photograph by its file name only, without its folder.
    EXPECT_EQ(watcher.noteText, QString::fromUtf8("\"photo.jpg\"を読み込んでいます..."));
}

TEST_F(ExportTest, TheObjectIsReferencedWhileTheDialogRunsAndGivenBackAfter) {
    for (const Kind kind : {Kind::kLens, Kind::kPanorama, Kind::kPicture}) {
        Sources sources;
        const SnapshotSource source = sources.Of(kind);
        // Picks whichever pointer Of set, as the common RefObject base.
        RefObject* object = source.lensImage != nullptr ? static_cast<RefObject*>(source.lensImage)
                            : source.panorama != nullptr ? static_cast<RefObject*>(source.panorama)
                                                         : static_cast<RefObject*>(source.picture);
        const int before = object->RefCount();
        int during = 0;
        ModalScript script;
        script.Then(OnDialog([&](SnapshotDialog& dialog) {
            during = object->RefCount();
            dialog.done(kEndClosed);
        }));
        Run(source);
        // The count is higher while the dialog runs and back to its starting value once Run has
        // returned.
        EXPECT_GT(during, before);
        EXPECT_EQ(object->RefCount(), before);
        if (kind == Kind::kLens) {
            // The photograph inside is handed out with references too. The first run gives the
            // holder a lens, which keeps the photograph; a second run must not add to that.
            const Ref<Bitmap24> photo = Ref<Bitmap24>::Adopt(sources.lens->GetImage());
            const int afterFirst = photo->RefCount();
            ModalScript again;
            again.Then(ChooseCommand(kCloseLinkId));
            Run(source);
            // The photograph's count after a second run must equal its count after the first.
            EXPECT_EQ(photo->RefCount(), afterFirst);
        }
    }
}

TEST_F(ExportTest, PhotographWithoutLensTakesTheLensFilesOfTheLibraryFolder) {
    // The lens of the folder's LensLock.ini, placed on a 400 × 300 photograph.
    struct Case {
        const char* name;
        const char* lensLock;  // null: the files the build ships
        int centerX, radius;
    };
    // With the shipped files the lens sits at the photograph's centre, 200, with radius 150. The
    // ini's 0.25 of the 400 px width gives a centre x of 100, and its 0.5 halves the radius to 75.
    const Case cases[] = {
        {"shipped files", nullptr, 200, 150},
        {"a quarter from the left, half the radius", "[LensLock]\nLensCenterX=0.25\nLensCenterY=0.5\nLensRadius=0.5\n",
         100, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = SNAPSHOT_BIN_DIR;
        QTemporaryDir own;
        if (c.lensLock != nullptr) {
            ASSERT_TRUE(own.isValid());
            // The shipped lens files are written first, and only LensLock.ini is then replaced, so
            // the other files stay as shipped.
            ASSERT_TRUE(WriteSnapshotLensFiles(own.path().toStdString()));
            QFile ini(own.filePath("LensLock.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(c.lensLock);
            ini.close();
            // The folder ends with a slash, matching how the other folder arguments here are
            // passed.
            folder = own.path().toStdString() + "/";
        }
        Sources sources;
        std::optional<std::pair<int, int>> placed;
        ModalScript script;
        script.Then(OnDialog([&](SnapshotDialog& dialog) {
            // The lens is read only if the prepared job has a lens model. Otherwise placed stays
            // empty and the check below stops the case.
            if (LensModel* lens = dialog.Job().lensModel.get()) placed = std::make_pair(lens->ptCenter.x, lens->nRadiusOuter);
            dialog.done(kEndClosed);
        }));
        EXPECT_EQ(Run(sources.Of(Kind::kLens), folder), kEndClosed);
        ASSERT_TRUE(placed.has_value());
        EXPECT_EQ(placed->first, c.centerX);
        EXPECT_EQ(placed->second, c.radius);
    }
}

}  // namespace
}  // namespace snapshot_test
