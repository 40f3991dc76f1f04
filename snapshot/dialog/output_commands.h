// The three output commands of the snapshot dialog: the framed picture copied to the clipboard,
// saved to a file, or printed at its place on the sheet. Each tells the user about its failures
// itself and answers true only when the picture went out.
#pragma once

#include "core/snapshot_job.h"
#include "output_dialogs.h"

#include <QPageSize>

class QPrinter;
class QWidget;

namespace snapshot {

// The page size Qt knows for a sheet of the paper table (by its printer paper code, checked
// against the table's size in millimetres).
QPageSize PageSizeForPaper(int paperIndex);

class OutputCommands {
public:
    // `window` parents the messages and dialogs.
    OutputCommands(QWidget* window, SnapshotJob& job, const OutputDialogs& dialogs);

    bool Copy();
    bool Save();
    bool Print();

private:
    // The picture at `resolution`, made under the job's mutex.
    Ref<Bitmap24> MakePicture(int resolution);
    // The copied or saved picture after the size limit (10016 when it was reduced); null on failure.
    Ref<Bitmap24> LimitedPicture(const Bitmap24& picture);
    bool PrintPage(QPrinter& printer, const Bitmap24& picture, const LayoutSettings& layout);
    void Fail(int stringId);

    QWidget* window_;
    SnapshotJob& job_;
    const OutputDialogs& dialogs_;
};

}  // namespace snapshot
