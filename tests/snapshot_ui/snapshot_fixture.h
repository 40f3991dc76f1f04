// What the snapshot dialog's tests share: sources to open it with, a script that acts on the modal
// windows as they appear (the dialog runs its own event loop), the messages it showed, and output
// dialogs that answer without a user.
#pragma once

#include "dialog_ids.h"
#include "export_flow.h"
#include "lens/lens_image.h"
#include "message_box.h"
#include "output_dialogs.h"
#include "picture/bitmap.h"
#include "record/panorama.h"
#include "snapshot_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace snapshot_test {

// A picture with a colour ramp and a checker, so that every part of it looks different.
Ref<Bitmap24> MakePicture(int width, int height, const char* fileName);
// A full-sphere panorama of that kind.
Ref<Panorama> MakePanorama(int width, int height, const char* fileName);
// A photograph without a lens model.
Ref<LensImage> MakeLensPhotograph(int width, int height, const char* fileName);

struct ShownMessage {
    QString text;
    MessageIcon icon;
};

// Runs steps, one after the other, on the modal window that is active when the step's window
// appears. A step gets the active modal window and answers true when it acted (the action itself
// runs from the event loop, so that a window it opens can be scripted too). A script still waiting
// after kPatienceMs fails the test and closes the modal windows, so that a fault never hangs it.
class ModalScript {
public:
    using Step = std::function<bool(QWidget* modal)>;
    static constexpr int kPatienceMs = 30000;
    ModalScript();
    ~ModalScript();
    ModalScript& Then(Step step);
    bool Finished() const { return steps_.empty(); }

private:
    void Poll();
    std::deque<Step> steps_;
    QTimer timer_;
    QElapsedTimer clock_;
};

// Steps.
// On the snapshot dialog: `action` with the dialog (it runs from the event loop).
ModalScript::Step OnDialog(std::function<void(snapshot::SnapshotDialog&)> action);
// On the snapshot dialog: chooses the command with that control id.
ModalScript::Step ChooseCommand(int linkId);
// On the completion dialog: notes its text and presses the button with that id (1 close, 2 go on).
ModalScript::Step AnswerCompletion(int buttonId, QString* text = nullptr);

// Clicks the command link (or any widget) with that object name inside `root`.
void ClickControl(QWidget* root, int id);

class SnapshotUiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The export with these output dialogs; the library folder is the one the build put the lens
    // files in.
    int Run(const snapshot::SnapshotSource& source, const std::string& folder = SNAPSHOT_BIN_DIR);

    // Messages with this text shown so far.
    int CountShown(int stringId) const;

    std::vector<ShownMessage> messages_;
    MessageBoxHook previousHook_;
    snapshot::OutputDialogs dialogs_;
    std::vector<QString> printDocNames_;
    std::vector<snapshot::SaveQuestion> saveQuestions_;
    QString pdfPath_;
    snapshot::SaveAnswer saveAnswer_;
    snapshot::PrintAnswer printAnswer_ = snapshot::PrintAnswer::kAccepted;
    QTemporaryDir folder_;
    // Each test reads and writes a settings store of its own.
    QTemporaryDir settingsFolder_;
    QByteArray previousSettingsFolder_;
    std::unique_ptr<QWidget> owner_;
};

}  // namespace snapshot_test
