// The lens-file dialog driven through its widgets: acceptance and its refusals, the pages, and the
// panorama an accepted photograph gives.
#include "credit_mark.h"
#include "credit_mark_art.h"
#include "shell_fixture.h"

#include "dialog_messages.h"
#include "event_pump.h"
#include "file_browser.h"
#include "lens_settings_store.h"
#include "loader_thread.h"
#include "player.h"
#include "record/panorama.h"
#include "settings_panel.h"

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QTabBar>

#include <cstring>

namespace shell_test {
namespace {

using corvato::COpenCorvato;

// Reuses ShellFixture unchanged. The tests rely on its messages_, Setup, OpenDialog and photo
// helpers.
class ShellDialog : public ShellFixture {};

// What goes wrong with the name in the file-name field when 配置 is pressed.
enum class Refusal { kFolder, kVanishedFile, kNotAPicture };

struct RefusalCase {
    const char* label;
    Refusal refusal;
    // The expected message is looked up with StringText and compared after %s is replaced by the
    // path.
    int message;  // string id of the message shown
};

TEST_F(ShellDialog, AcceptanceOfWhatIsNoPhotographIsRefusedAndTheDialogStays) {
    // A folder and a vanished file both give kFileMissing. A file that is no picture gives
    // kNoPhotoChosen.
    const RefusalCase cases[] = {
        {"a folder", Refusal::kFolder, corvato_string::kFileMissing},
        {"a file removed after it was chosen", Refusal::kVanishedFile, corvato_string::kFileMissing},
        {"a file that is no picture", Refusal::kNotAPicture, corvato_string::kNoPhotoChosen},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.label);
        // messages_ gathers message box texts across the whole test, so each case starts it empty.
        messages_.clear();
        std::string path;
        // Both file cases write the same non-picture bytes under the same name. Only the vanished
        // case removes the file, after it has been chosen.
        if (c.refusal == Refusal::kFolder) {
            path = PhotoFolder() + "/inner";
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
        } else {
            path = PhotoFolder() + "/gone.jpg";
            QFile file(QString::fromStdString(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a picture at all");
            file.close();
        }
        auto dialog = OpenDialog(Setup());
        ASSERT_FALSE(dialog->SetUpFailed());
        if (c.refusal == Refusal::kFolder)  // a folder is opened from the list, not chosen: its name is typed
            QTest::keyClicks(dialog->Browser()->NameField(), QStringLiteral("inner"));
        else
            dialog->Browser()->SelectFile(QString::fromStdString(path));
        if (c.refusal == Refusal::kVanishedFile) {
            // The name is now in the field but the file no longer exists when accepting.
            ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
        }
        // The selection settles before the accept button is pressed.
        PumpFor(100);
        dialog->AcceptButton()->click();
        PumpFor(50);
        ASSERT_EQ(messages_.size(), 1) << messages_.join("|").toStdString();
        QString expected = StringText(c.message);
        // The message template names the full path where it has %s.
        expected.replace(QStringLiteral("%s"), QString::fromStdString(path));
        EXPECT_EQ(messages_.front(), expected);
        // A refusal keeps the dialog open and its result anything but Accepted.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        if (c.refusal == Refusal::kVanishedFile) QFile::remove(QString::fromStdString(path));
    }
}

struct LensCase {
    const char* file;
};

// The dialog's acceptance and a direct conversion with the same lens, placement and choices must
// give the same panorama, byte for byte, record included, once the credit mark is stamped on the
// direct one too; without it the two differ only in the rows the mark covers.
TEST_F(ShellDialog, AcceptedPhotographGivesThePanoramaOfADirectConversion) {
    // One lens of each kind: round, fisheye and standard.
    const LensCase cases[] = {{"round-360.ivl"}, {"fisheye-180.ivl"}, {"standard.ivl"}};
    const std::string photo = WritePhoto("sample.jpg", 320, 240, 1);
    for (const LensCase& c : cases) {
        SCOPED_TRACE(c.file);
        const ShippedLens& shipped = ShippedLensFile(c.file);
        // Recording the lens name makes the dialog select this lens when it opens.
        ASSERT_TRUE(corvato::StoreLensSettings(shipped.name, nullptr));
        corvato::DialogSetup setup = Setup(photo);
        // The dialog gets limits of 100 × 100, which its acceptance must ignore, as checked
        // further down.
        setup.limits = {100, 100};
        auto dialog = OpenDialog(setup);
        ASSERT_FALSE(dialog->SetUpFailed());
        ASSERT_TRUE(WaitTakenIn(*dialog, photo));
        ASSERT_NE(dialog->CurrentLens(), nullptr);
        ASSERT_EQ(dialog->CurrentLens()->name, shipped.name);

        // The lens is copied so both direct conversions use exactly what the dialog chose.
        const LensInfo lens = *dialog->CurrentLens();
        Ref<Bitmap24> decoded = corvato::DecodePhoto(photo);
        ASSERT_TRUE(decoded);
        corvato::LensPhotoState expected;
        std::string error;
        const auto kind = static_cast<LensKind>(lens.viewType);
        // DialogPlacement builds the placement from the stored settings, the photo's size and the
        // lens kind.
        ASSERT_TRUE(corvato::TakePhotoIn(
            decoded.get(), lens,
            corvato::DialogPlacement(corvato::LoadLensSettingsFor(lens), decoded->Width(), decoded->Height(), kind),
            {100, 100}, expected, error))
            << error;
        corvato::ConversionChoices choices;
        // Direct conversions at full size, matching the acceptance.
        choices.limitSize = false;
        // A separate decode gives the unmarked conversion its own photograph object.
        Ref<Bitmap24> unmarkedPhoto = corvato::DecodePhoto(photo);
        corvato::LensPhotoState unmarked;
        ASSERT_TRUE(corvato::TakePhotoIn(
            unmarkedPhoto.get(), lens,
            corvato::DialogPlacement(corvato::LoadLensSettingsFor(lens), decoded->Width(), decoded->Height(), kind),
            {100, 100}, unmarked, error))
            << error;
        // The unmarked conversion runs before creditMark is set, so only expected carries the
        // mark.
        ASSERT_TRUE(corvato::ConvertPhoto(unmarked, choices, error)) << error;
        const Ref<Bitmap32> mark = corvato::DrawCreditMark();
        ASSERT_TRUE(mark);
        choices.creditMark = mark.get();
        ASSERT_TRUE(corvato::ConvertPhoto(expected, choices, error)) << error;

        dialog->AcceptButton()->click();
        ASSERT_EQ(dialog->result(), QDialog::Accepted) << messages_.join("|").toStdString();
        EXPECT_EQ(dialog->PathName(), photo);
        EXPECT_EQ(dialog->ViewType(), shipped.viewType);
        EXPECT_EQ(dialog->ResultLens() != nullptr, shipped.viewType != 0);
        // A standard lens (viewType 0) gives no panorama, so its photo is compared. Other lenses
        // compare the panorama picture, and only they leave a ResultLens.
        const Bitmap24& got = shipped.viewType == 0 ? *dialog->State().photo : *dialog->ResultPanorama()->GetPicture();
        const Bitmap24& want = shipped.viewType == 0 ? *expected.photo : *expected.panorama->GetPicture();
        ASSERT_EQ(got.Width(), want.Width());
        ASSERT_EQ(got.Height(), want.Height());
        // Compares the whole buffer, Stride · Height bytes, padding included.
        EXPECT_EQ(std::memcmp(got.GetBits(), want.GetBits(), want.Stride() * static_cast<std::size_t>(want.Height())), 0);
        // The picture comments are compared, with a null comment taken as empty on either side.
        EXPECT_STREQ(got.GetComment() != nullptr ? got.GetComment() : "",
                     want.GetComment() != nullptr ? want.GetComment() : "");
        if (shipped.viewType != 0) {
            EXPECT_GT(want.Width(), 100) << "the acceptance must not cut to the limits";
        }
        // Outside the band of the mark the accepted picture is the plain conversion's.
        const Bitmap24& plain = shipped.viewType == 0 ? *unmarked.photo : *unmarked.panorama->GetPicture();
        ASSERT_EQ(plain.Height(), got.Height());
        const corvato::CreditMarkLayout layout = corvato::CreditMarkLayoutFor(got.Width(), mark->Width(), mark->Height());
        // The mark is centred vertically. For a height of 240 and markHeight 40 the band is rows
        // 100..139 counted from the top.
        const int bandTop = got.Height() / 2 - layout.markHeight / 2;  // rows from the top
        int differingOutside = 0, differingInside = 0;
        for (int top = 0; top < got.Height(); ++top) {
            const int row = got.Height() - 1 - top;  // buffer rows run from the bottom
            // Only Width · 3 bytes per row are compared, leaving out the stride padding.
            const bool same = std::memcmp(got.GetBits() + row * got.Stride(), plain.GetBits() + row * plain.Stride(),
                                          static_cast<std::size_t>(got.Width()) * 3) == 0;
            const bool inBand = top >= bandTop && top < bandTop + layout.markHeight;
            (inBand ? differingInside : differingOutside) += same ? 0 : 1;
        }
        // Rows outside the band must match the unmarked conversion. At least one row inside must
        // differ.
        EXPECT_EQ(differingOutside, 0);
        EXPECT_GT(differingInside, 0) << "the credit mark was not stamped";
    }
}

// The preview page converts within the limits and feeds the player; the acceptance does not.
TEST_F(ShellDialog, PreviewPageConvertsWithinTheSizeLimits) {
    const ShippedLens& fisheye = ShippedLensFile("fisheye-180.ivl");
    ASSERT_TRUE(corvato::StoreLensSettings(fisheye.name, nullptr));
    const std::string photo = WritePhoto("wide.jpg", 640, 480, 2);
    corvato::DialogSetup setup = Setup(photo);
    setup.limits = {200, 200};
    auto dialog = OpenDialog(setup);
    ASSERT_TRUE(WaitTakenIn(*dialog, photo));
    // The taken-in panorama is remembered. Opening the preview page replaces it with a conversion
    // held to 200 × 200.
    Panorama* taken = dialog->State().panorama.get();
    dialog->Tabs()->setCurrentIndex(1);
    ASSERT_TRUE(PumpUntil([&] { return dialog->State().panorama.get() != taken; }));
    const Bitmap24& preview = *dialog->State().panorama->GetPicture();
    EXPECT_LE(preview.Width(), 200);
    EXPECT_LE(preview.Height(), 200);
    // The picture carries its record, as the player reads it.
    auto record = Ref<Panorama>::Adopt(CreatePanoramaFromIvp(dialog->State().panorama->GetPicture()));
    EXPECT_TRUE(record);
    // The player's window shows on the preview page and hides on the photograph page.
    EXPECT_TRUE(dialog->PreviewPlayer()->GetWindow()->isVisible());
    dialog->Tabs()->setCurrentIndex(0);
    EXPECT_FALSE(dialog->PreviewPlayer()->GetWindow()->isVisible());
}

TEST_F(ShellDialog, SizeLimitsOfZeroOrBelowMean800) {
    const ShippedLens& round = ShippedLensFile("round-360.ivl");
    ASSERT_TRUE(corvato::StoreLensSettings(round.name, nullptr));
    const std::string photo = WritePhoto("ring.jpg", 1280, 960, 4);
    // Both zero and negative limits must act like 800.
    const corvato::SizeLimits cases[] = {{0, 0}, {-5, -1}};
    for (const corvato::SizeLimits limits : cases) {
        SCOPED_TRACE(std::to_string(limits.first) + ", " + std::to_string(limits.second));
        corvato::DialogSetup setup = Setup(photo);
        setup.limits = limits;
        auto dialog = OpenDialog(setup);
        // The 1280 × 960 ring photo is large enough for its panorama to reach the limit.
        ASSERT_TRUE(WaitTakenIn(*dialog, photo)) << messages_.join("|").toStdString();
        // The ring's natural panorama is wider than 800: the second limit cuts it there.
        EXPECT_EQ(dialog->State().panorama->GetPicture()->Width(), 800);
    }
}

// The lens information file goes bad while the dialog is open: the photograph cannot be taken in,
// and the dialog says so and ends.
TEST_F(ShellDialog, PhotographThatCannotBeTakenInEndsTheDialog) {
    const ShippedLens& fisheye = ShippedLensFile("fisheye-180.ivl");
    ASSERT_TRUE(corvato::StoreLensSettings(fisheye.name, nullptr));
    const std::string photo = WritePhoto("doomed.jpg", 160, 120, 7);
    auto dialog = OpenDialog(Setup());
    ASSERT_FALSE(dialog->SetUpFailed());
    PumpFor(50);
    // The lens file is overwritten only after the dialog has had 50 ms to start. Selecting the
    // photo afterwards makes only the taking in fail.
    QFile lensFile(QString::fromStdString(LensFolder() + "/" + fisheye.file));
    ASSERT_TRUE(lensFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lensFile.write("<nothing/>");
    lensFile.close();
    dialog->Browser()->SelectFile(QString::fromStdString(photo));
    // The dialog hides itself, is rejected, and shows exactly the kTakeInFailed text.
    ASSERT_TRUE(PumpUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messages_.front(), StringText(corvato_string::kTakeInFailed));
}

TEST_F(ShellDialog, OrdinaryLensTakesThePreviewPageAwayAndAnotherLensBringsItBack) {
    auto dialog = OpenDialog(Setup());
    ASSERT_FALSE(dialog->SetUpFailed());
    PumpFor(50);
    const auto& lenses = dialog->Panel()->Lenses();
    // Finds the ordinary lens by name and a fisheye by viewType 1.
    int ordinary = -1, fisheye = -1;
    for (int i = 0; i < static_cast<int>(lenses.size()); ++i) {
        if (lenses[i].name == kOrdinaryLensName) ordinary = i;
        if (lenses[i].viewType == 1) fisheye = i;
    }
    ASSERT_GE(ordinary, 0);
    ASSERT_GE(fisheye, 0);
    struct Step {
        int lens;
        int tabs;
    };
    // Each lens is posted twice, so repeating a lens must not add or remove a tab. The ordinary
    // lens leaves 1 tab, the fisheye 2.
    for (const Step step : {Step{ordinary, 1}, Step{ordinary, 1}, Step{fisheye, 2}, Step{fisheye, 2}}) {
        PostWindowMessage(dialog.get(), corvato::kUmLensChanged, 0, step.lens);
        PumpFor(30);
        EXPECT_EQ(dialog->Tabs()->count(), step.tabs) << lenses[step.lens].name;
    }
    // The page that comes back is titled as the panorama preview.
    EXPECT_EQ(dialog->Tabs()->tabText(1), StringText(corvato_string::kTabPanoramaPreview));
}

TEST_F(ShellDialog, WithoutLensInformationFilesTheDialogEndsAtOnce) {
    QTemporaryDir empty;
    corvato::DialogSetup setup = Setup();
    setup.lensFolder = empty.path().toStdString();
    // Constructed directly with an empty lens folder so that setup fails before any showing.
    COpenCorvato dialog(nullptr, setup);
    EXPECT_TRUE(dialog.SetUpFailed());
    // Run returns 2 after exactly one kLensFilesUnreadable message.
    EXPECT_EQ(dialog.Run(), 2);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messages_.front(), StringText(corvato_string::kLensFilesUnreadable));
}

// A window on the photograph page that takes the arrow keys, as the lens photograph preview does.
class ArrowKeySink : public QWidget {
public:
    // StrongFocus lets setFocus give this widget the keyboard.
    explicit ArrowKeySink(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QList<int> keys;

protected:
    // Each key is recorded and accepted, so it goes no further up the parents.
    void keyPressEvent(QKeyEvent* event) override {
        keys.append(event->key());
        event->accept();
    }
};

TEST_F(ShellDialog, ArrowKeysReachThePhotographPageWhenItHasTheFocus) {
    auto dialog = OpenDialog(Setup());
    ASSERT_FALSE(dialog->SetUpFailed());
    dialog->activateWindow();
    // Parented to the panel, so Qt deletes it along with the dialog.
    auto* sink = new ArrowKeySink(dialog->Panel());
    sink->setGeometry(0, 0, 40, 40);
    sink->show();
    sink->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return sink->hasFocus(); }));
    const QList<int> arrows{Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down};
    // The keys go to the dialog's window, so they pass through the dialog's own handling before
    // reaching the focused widget.
    for (const int key : arrows) QTest::keyClick(dialog->windowHandle(), static_cast<Qt::Key>(key));
    PumpFor(20);
    // All four arrows must arrive in order, and none may move the focus away.
    EXPECT_EQ(sink->keys, arrows);
    EXPECT_TRUE(sink->hasFocus());
}

TEST_F(ShellDialog, CaptionAndButtonsComeFromTheStringTable) {
    auto dialog = OpenDialog(Setup());
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("ファイルを選択してください"));
    EXPECT_EQ(dialog->AcceptButton()->text(), StringText(corvato_string::kAcceptButton));
    EXPECT_EQ(dialog->Tabs()->tabText(0), StringText(corvato_string::kTabPhoto));
    // Laid out as a user sees it: the file list, the tabs, and the page below the tabs.
    const auto top = [&](QWidget* w) { return w->mapTo(dialog.get(), QPoint(0, 0)).y(); };
    EXPECT_TRUE(dialog->Tabs()->isVisible());
    EXPECT_GE(dialog->Tabs()->height(), dialog->Tabs()->sizeHint().height());
    // The file list sits above the tabs, and the tabs end above the panel.
    EXPECT_LT(top(dialog->Browser()), top(dialog->Tabs()));
    EXPECT_LE(top(dialog->Tabs()) + dialog->Tabs()->height(), top(dialog->Panel()));
    EXPECT_GT(dialog->Panel()->height(), 200);
    // Cancelling ends the dialog as rejected.
    dialog->CancelButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

}  // namespace
}  // namespace shell_test
