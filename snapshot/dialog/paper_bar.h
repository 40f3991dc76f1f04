// The paper bar across the top of the snapshot dialog: the sheet, its orientation and the preview
// scale. Each change is stored in the job and reported to the dialog (message 33769), which lays
// the preview and the size panel out again.
#pragma once

#include "core/snapshot_job.h"

#include <QFrame>

class QComboBox;
class QRadioButton;

namespace snapshot {

class PaperBar final : public QFrame {
    Q_OBJECT
public:
    // `dialog` receives the messages.
    PaperBar(SnapshotJob& job, QWidget* dialog);

    // Shows the job's layout (after the settings were read, or the automatic scale changed).
    void ShowLayout();

private:
    void ChoosePaper(int index);
    void ChooseOrientation(int orientation);
    void ChooseScale(int listIndex);
    void ReportChange();

    SnapshotJob& job_;
    QWidget* dialog_;
    QComboBox* paper_;
    QRadioButton* landscape_;
    QRadioButton* portrait_;
    QComboBox* scale_;
};

}  // namespace snapshot
