// The options panel: sharpen the output picture, and show the panorama as one wide strip (not
// offered for an ordinary picture).
#pragma once

#include "core/snapshot_job.h"

#include <QFrame>

class QCheckBox;

namespace snapshot {

class OptionsPanel final : public QFrame {
    Q_OBJECT
public:
    OptionsPanel(SnapshotJob& job, QWidget* dialog);

    void ShowLayout();

private:
    SnapshotJob& job_;
    QWidget* dialog_;
    QCheckBox* sharpen_;
    QCheckBox* wideView_;
};

}  // namespace snapshot
