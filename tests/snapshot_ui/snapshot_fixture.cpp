/*
 * Builds painted test images and the machinery that answers the snapshot dialog's modal windows
 * while the export blocks. A test queues Steps in a ModalScript, then calls Run, which stays
 * inside the modal dialog until it ends; the script's timer polls the active modal widget and
 * offers it to the front step, which queues its action through a zero-delay timer so it runs after
 * Poll returns. SetUp points XDG_CONFIG_HOME at a temporary folder, records message boxes through
 * a hook, and replaces the save and print dialogs with callbacks. Those callbacks fill messages_,
 * saveQuestions_ and printDocNames_, and read saveAnswer_ and printAnswer_, which tests set before
 * Run. The script must exist before Run is called and live until it returns.
 */
#include "snapshot_fixture.h"

#include "completion_dialog.h"
#include "snapshot_strings.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <cstdint>

namespace snapshot_test {

using namespace snapshot;

namespace {

// Fills three bytes per pixel: gradients across and down, and 16-pixel squares of 40 or 240 in the
// third byte, so images are not uniform.
void Paint(Bitmap24& picture, const char* fileName) {
    const int width = picture.Width(), height = picture.Height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.GetRows()[y];
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = static_cast<std::uint8_t>(x * 255 / width);
            row[x * 3 + 1] = static_cast<std::uint8_t>(y * 255 / height);
            row[x * 3 + 2] = static_cast<std::uint8_t>(((x / 16 + y / 16) % 2) * 200 + 40);
        }
    }
    picture.SetFileName(fileName);
}

}  // namespace

Ref<Bitmap24> MakePicture(int width, int height, const char* fileName) {
    // Adopt takes the new object's reference; an empty Ref is returned if creation or sizing
    // fails.
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || picture->Create(width, height) == 0) return {};
    Paint(*picture, fileName);
    return picture;
}

Ref<Panorama> MakePanorama(int width, int height, const char* fileName) {
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(width, height));
    if (!panorama || panorama->GetPicture() == nullptr) return {};
    Paint(*panorama->GetPicture(), fileName);
    return panorama;
}

// An empty Ref when the photograph cannot be made.
Ref<LensImage> MakeLensPhotograph(int width, int height, const char* fileName) {
    const Ref<Bitmap24> photo = MakePicture(width, height, fileName);
    if (!photo) return {};
    return Ref<LensImage>::Adopt(CreateLensImage(photo.get()));
}

ModalScript::ModalScript() {
    // Polls every 20 ms; the clock starts here and is never restarted, so the patience covers the
    // whole script, not each step.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(20);
    clock_.start();
}

ModalScript::~ModalScript() { timer_.stop(); }

ModalScript& ModalScript::Then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

// With no steps left, or no visible modal window, the poll does nothing.
void ModalScript::Poll() {
    if (steps_.empty()) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    // Past the patience, every poll closes the active modal, so a stuck Run returns instead of
    // hanging the test.
    if (clock_.elapsed() > kPatienceMs) {
        ADD_FAILURE() << "a scripted window did not come; closing " << modal->objectName().toStdString();
        modal->close();
        return;
    }
    // A step that returns false stays at the front and gets the next poll.
    if (steps_.front()(modal)) steps_.pop_front();
}

// The action runs from the event loop after Poll returns, with the dialog as context; the guard
// skips it if the dialog is gone by then.
ModalScript::Step OnDialog(std::function<void(SnapshotDialog&)> action) {
    return [action](QWidget* modal) {
        auto* dialog = qobject_cast<SnapshotDialog*>(modal);
        if (dialog == nullptr) return false;
        QPointer<SnapshotDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard, action] {
            if (guard) action(*guard);
        });
        return true;
    };
}

ModalScript::Step ChooseCommand(int linkId) {
    return OnDialog([linkId](SnapshotDialog& dialog) { ClickControl(&dialog, linkId); });
}

ModalScript::Step AnswerCompletion(int buttonId, QString* text) {
    return [buttonId, text](QWidget* modal) {
        auto* completion = qobject_cast<CompletionDialog*>(modal);
        if (completion == nullptr) return false;
        if (text != nullptr) {
            // The message is read before the click, while the completion dialog still exists.
            if (auto* label = completion->findChild<QLabel*>("3009")) *text = label->text();
        }
        QPointer<CompletionDialog> guard(completion);
        QTimer::singleShot(0, completion, [guard, buttonId] {
            if (guard) ClickControl(guard, buttonId);
        });
        return true;
    };
}

// Controls are found by an object name equal to their numeric id. Buttons get click(), others a
// simulated left click at their centre. A missing control fails the test and returns from here.
void ClickControl(QWidget* root, int id) {
    QWidget* control = root->findChild<QWidget*>(QString::number(id));
    ASSERT_NE(control, nullptr) << "no control " << id;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->click();
        return;
    }
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

void SnapshotUiTest::SetUp() {
    ASSERT_TRUE(folder_.isValid());
    ASSERT_TRUE(settingsFolder_.isValid());
    // The old value is kept for TearDown, so each test's settings go to its own temporary folder.
    previousSettingsFolder_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", settingsFolder_.path().toLocal8Bit());
    // The previous hook is kept for TearDown; every message shown is recorded with its icon.
    previousHook_ = SetMessageBoxHook([this](QWidget*, const QString& text, MessageIcon icon) {
        messages_.push_back(ShownMessage{text, icon});
    });
    pdfPath_ = folder_.filePath("printed.pdf");
    // Every question is recorded; an empty answer path means cancel.
    dialogs_.askSaveName = [this](QWidget*, const SaveQuestion& question, SaveAnswer& answer) {
        saveQuestions_.push_back(question);
        if (saveAnswer_.path.isEmpty()) return false;
        answer = saveAnswer_;
        return true;
    };
    // Turns the print into a PDF at pdfPath_ and returns the answer the test chose.
    dialogs_.askPrinter = [this](QWidget*, QPrinter& printer) {
        printDocNames_.push_back(printer.docName());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath_);
        return printAnswer_;
    };
    // A visible owner for the dialog.
    owner_ = std::make_unique<QWidget>();
    owner_->resize(320, 200);
    owner_->show();
}

void SnapshotUiTest::TearDown() {
    qputenv("XDG_CONFIG_HOME", previousSettingsFolder_);
    SetMessageBoxHook(previousHook_);
    owner_.reset();
}

// Blocks until the export ends and returns its answer.
int SnapshotUiTest::Run(const SnapshotSource& source, const std::string& folder) {
    return RunSnapshotExport(owner_.get(), source, dialogs_, folder);
}

// Counts only messages whose text equals the string exactly.
int SnapshotUiTest::CountShown(int stringId) const {
    const QString text = SnapshotText(stringId);
    int count = 0;
    for (const ShownMessage& message : messages_) count += message.text == text ? 1 : 0;
    return count;
}

}  // namespace snapshot_test
