// "パノラマ 印刷・コピー": the snapshot dialog. The paper bar across the top; the size panel, the
// options and the command panel down the left; the paper preview filling the rest. The settings
// are read when it starts and written when it ends; its end code says how it ended (dialog_ids.h).
#pragma once

#include "core/snapshot_job.h"
#include "output_dialogs.h"

#include <QDialog>

namespace snapshot {

class CPaperPreview;
class CommandPanel;
class OptionsPanel;
class PaperBar;
class SizePanel;
class WheelStepper;

class SnapshotDialog final : public QDialog {
    Q_OBJECT
public:
    // `job` is prepared (source_preparation.h) and outlives the dialog.
    SnapshotDialog(QWidget* owner, SnapshotJob& job, const OutputDialogs& dialogs);
    ~SnapshotDialog() override;

    // Builds the children, restores the window and runs the dialog; the end code. When the dialog
    // cannot be built the user is told and the answer is 2.
    int Run();

    // For the window's users and tests.
    SnapshotJob& Job() { return job_; }
    CPaperPreview* Preview() const { return preview_; }
    WheelStepper* Wheel() const { return wheel_; }

    void done(int code) override;
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Initialise();
    void RestoreWindow();
    void StoreSettings();
    void RunCommand(int id);
    void TakeLayoutChange();
    void TakeTurnMessage(unsigned id, bool pressed);

    SnapshotJob& job_;
    const OutputDialogs& dialogs_;
    PaperBar* paperBar_ = nullptr;
    SizePanel* sizePanel_ = nullptr;
    OptionsPanel* options_ = nullptr;
    CommandPanel* commands_ = nullptr;
    CPaperPreview* preview_ = nullptr;
    WheelStepper* wheel_ = nullptr;
    bool settingsStored_ = false;
};

}  // namespace snapshot
