// The size panel: the picture's width and height on the paper in the chosen unit (typed or stepped
// with the spin buttons), the resolution of copied and saved pictures and the display unit.
#pragma once

#include "core/snapshot_job.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;

namespace snapshot {

class SpinButtons;

// Keeps the picture's position such that the picture lies on the printable part of the sheet; a
// picture that a paper change or a new size pushed past the margins moves back in.
void KeepPictureOnSheet(LayoutSettings& layout);

// One press of a spin button in `unit`: a tenth of a centimetre, a hundredth of an inch, or one
// pixel at `resolution` (at least one micrometre).
int LengthStep(int unit, int resolution);

class SizePanel final : public QFrame {
    Q_OBJECT
public:
    SizePanel(SnapshotJob& job, QWidget* dialog);

    // Shows the job's lengths, resolution and unit.
    void ShowLayout();

private:
    void TakeTypedLength(QLineEdit* field, int LayoutSettings::*length);
    void StepLength(int LayoutSettings::*length, int direction);
    void ChooseResolution(int listIndex);
    void ChooseUnit(int listIndex);

    SnapshotJob& job_;
    QWidget* dialog_;
    QLineEdit* width_;
    QLineEdit* height_;
    SpinButtons* widthSpin_;
    SpinButtons* heightSpin_;
    QLabel* widthUnit_;
    QLabel* heightUnit_;
    QComboBox* resolution_;
    QLabel* resolutionUnit_;
    QComboBox* unit_;
};

}  // namespace snapshot
