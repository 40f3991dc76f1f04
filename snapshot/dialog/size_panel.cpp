/*
 * Edits the picture's width and height on the paper, which the job's layout keeps in micrometres,
 * and the resolution and unit they are shown in. Every edit follows one order. First the layout is
 * changed under the job's mutex, with ApplyPaperChange and KeepPictureOnSheet run when a length
 * changed. Then the lock is released and ShowLayout redraws the panel from the job. Last, the
 * paper-changed message is posted so the dialog lays out the preview and the other panels.
 * ShowLayout formats from a copy, so the mutex is never held while widgets change.
 */
#include "size_panel.h"

#include "dialog_ids.h"
#include "layout_rules.h"
#include "length_units.h"
#include "paper_table.h"
#include "snapshot_strings.h"
#include "spin_buttons.h"
#include "window_message.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>

namespace snapshot {

namespace {
constexpr std::chrono::milliseconds kJobWait{1000};
// The only resolutions offered. If the stored resolution is none of these, ShowLayout leaves the
// combo's selection unchanged.
constexpr std::array<int, 4> kResolutions{72, 96, 150, 300};
}  // namespace

// lastX is the largest left edge at which the picture still ends at the right margin. The min runs
// before the max, so the left margin wins when the picture is too wide. For example, with a 210000
// µm sheet, 10000 µm margins and a 200000 µm picture, lastX is 0 and pictureX becomes 10000.
void KeepPictureOnSheet(LayoutSettings& layout) {
    const PaperSize sheet = PaperSizeInOrientation(layout.paperIndex, layout.orientation);
    const int lastX = sheet.widthUm - layout.marginRight - layout.pictureWidth;
    const int lastY = sheet.heightUm - layout.marginBottom - layout.pictureHeight;
    layout.pictureX = std::max(layout.marginLeft, std::min(layout.pictureX, lastX));
    layout.pictureY = std::max(layout.marginTop, std::min(layout.pictureY, lastY));
}

int LengthStep(int unit, int resolution) {
    switch (unit) {
        case kUnitInch:
            return 254;
        case kUnitPixel:
            // Micrometres per pixel, rounded to nearest: at 96 dpi (25400 + 48) / 96 = 265, and at
            // 300 dpi 25550 / 300 = 85. Very high resolutions would round to 0, hence the floor of
            // 1; a resolution of zero or below steps by 1.
            return resolution > 0 ? std::max(1, (25400 + resolution / 2) / resolution) : 1;
        default:
            // Centimetres, and any unit value not listed above, step by 1000 µm.
            return 1000;
    }
}

SizePanel::SizePanel(SnapshotJob& job, QWidget* dialog) : QFrame(dialog), job_(job), dialog_(dialog) {
    setObjectName(QString("dialog%1").arg(kSizePanelId));
    setFrameShape(QFrame::StyledPanel);

    width_ = new QLineEdit(this);
    width_->setObjectName(QString::number(kWidthEditId));
    height_ = new QLineEdit(this);
    height_->setObjectName(QString::number(kHeightEditId));
    for (QLineEdit* field : {width_, height_}) {
        field->setMaxLength(12);
        field->setAlignment(Qt::AlignRight);
        field->setMaximumWidth(90);
    }
    widthSpin_ = new SpinButtons(this);
    widthSpin_->setObjectName(QString::number(kWidthSpinId));
    heightSpin_ = new SpinButtons(this);
    heightSpin_->setObjectName(QString::number(kHeightSpinId));
    widthUnit_ = new QLabel(this);
    widthUnit_->setObjectName(QString::number(kWidthUnitLabelId));
    heightUnit_ = new QLabel(this);
    heightUnit_->setObjectName(QString::number(kHeightUnitLabelId));

    resolution_ = new QComboBox(this);
    resolution_->setObjectName(QString::number(kResolutionComboId));
    for (const int dpi : kResolutions) resolution_->addItem(QString::number(dpi), dpi);
    resolutionUnit_ = new QLabel(this);
    resolutionUnit_->setObjectName(QString::number(kResolutionLabelId));
    unit_ = new QComboBox(this);
    unit_->setObjectName(QString::number(kUnitComboId));
    // The data is the unit's value, which ChooseUnit stores as it is.
    for (const int unit : {kUnitCentimetre, kUnitInch, kUnitPixel}) unit_->addItem(UnitListName(unit), unit);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->addWidget(new QLabel(QString::fromUtf8(snapshot_text::kWidthLabel), this), 0, 0);
    grid->addWidget(width_, 0, 1);
    grid->addWidget(widthSpin_, 0, 2);
    grid->addWidget(widthUnit_, 0, 3);
    grid->addWidget(new QLabel(QString::fromUtf8(snapshot_text::kHeightLabel), this), 1, 0);
    grid->addWidget(height_, 1, 1);
    grid->addWidget(heightSpin_, 1, 2);
    grid->addWidget(heightUnit_, 1, 3);
    grid->addWidget(new QLabel(QString::fromUtf8(snapshot_text::kResolutionComboLabel), this), 2, 0, 1, 4);
    auto* resolutionRow = new QHBoxLayout;
    resolutionRow->addWidget(resolution_);
    resolutionRow->addWidget(new QLabel(QString::fromUtf8(snapshot_text::kDpi), this));
    resolutionRow->addWidget(resolutionUnit_);
    resolutionRow->addStretch(1);
    grid->addLayout(resolutionRow, 3, 0, 1, 4);
    auto* note = new QLabel(QString::fromUtf8(snapshot_text::kPrintResolutionNote), this);
    note->setStyleSheet("color: #a03020;");
    grid->addWidget(note, 4, 0, 1, 4);
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(new QLabel(QString::fromUtf8(snapshot_text::kUnitLabel), this));
    unitRow->addWidget(unit_);
    unitRow->addStretch(1);
    grid->addLayout(unitRow, 5, 0, 1, 4);

    // editingFinished fires on Return or when the field loses focus. The member pointer picks
    // which layout field the shared handler writes.
    connect(width_, &QLineEdit::editingFinished, this, [this] { TakeTypedLength(width_, &LayoutSettings::pictureWidth); });
    connect(height_, &QLineEdit::editingFinished, this,
            [this] { TakeTypedLength(height_, &LayoutSettings::pictureHeight); });
    connect(widthSpin_, &SpinButtons::stepped, this,
            [this](int direction) { StepLength(&LayoutSettings::pictureWidth, direction); });
    connect(heightSpin_, &SpinButtons::stepped, this,
            [this](int direction) { StepLength(&LayoutSettings::pictureHeight, direction); });
    connect(resolution_, &QComboBox::activated, this, &SizePanel::ChooseResolution);
    connect(unit_, &QComboBox::activated, this, &SizePanel::ChooseUnit);
    ShowLayout();
}

void SizePanel::ShowLayout() {
    LayoutSettings layout;
    {
        TimedLock lock(job_.mutex, kJobWait);
        layout = job_.layout;
    }
    width_->setText(QString::fromStdString(FormatLength(layout.pictureWidth, layout.displayUnit, layout.resolution)));
    height_->setText(QString::fromStdString(FormatLength(layout.pictureHeight, layout.displayUnit, layout.resolution)));
    widthUnit_->setText(UnitShortName(layout.displayUnit));
    heightUnit_->setText(UnitShortName(layout.displayUnit));
    resolutionUnit_->setText(ResolutionLabel(layout.displayUnit));
    const QSignalBlocker blockResolution(resolution_), blockUnit(unit_);
    const int resolutionIndex = resolution_->findData(layout.resolution);
    if (resolutionIndex >= 0) resolution_->setCurrentIndex(resolutionIndex);
    const int unitIndex = unit_->findData(layout.displayUnit);
    if (unitIndex >= 0) unit_->setCurrentIndex(unitIndex);
}

void SizePanel::TakeTypedLength(QLineEdit* field, int LayoutSettings::*length) {
    bool changed = false;
    {
        TimedLock lock(job_.mutex, kJobWait);
        LayoutSettings& layout = job_.layout;
        // The length is read in the current unit and resolution. When this reports no change,
        // neither the paper rules run nor is a message posted.
        changed = UpdateLengthFromText(field->text().toStdString(), layout.displayUnit, layout.resolution, layout.*length);
        if (changed) {
            ApplyPaperChange(layout);
            KeepPictureOnSheet(layout);
        }
    }
    // Text that was not a length, or was limited, shows the value that holds.
    ShowLayout();
    if (changed) PostWindowMessage(dialog_, kPaperChangedMessage);
}

void SizePanel::StepLength(int LayoutSettings::*length, int direction) {
    {
        TimedLock lock(job_.mutex, kJobWait);
        LayoutSettings& layout = job_.layout;
        // Summed in long long so that a large step cannot overflow an int. The clamp then keeps
        // the length between 0 and INT_MAX; for example, direction -1 in centimetres takes 25000
        // to 24000, and 500 to 0.
        const long long stepped =
            static_cast<long long>(layout.*length) + static_cast<long long>(direction) * LengthStep(layout.displayUnit, layout.resolution);
        layout.*length = static_cast<int>(std::clamp<long long>(stepped, 0, INT_MAX));
        // Unlike a typed length, a step always counts as a change, even when it is held at 0, so
        // the message is posted every time.
        ApplyPaperChange(layout);
        KeepPictureOnSheet(layout);
    }
    ShowLayout();
    PostWindowMessage(dialog_, kPaperChangedMessage);
}

void SizePanel::ChooseResolution(int listIndex) {
    {
        TimedLock lock(job_.mutex, kJobWait);
        // Stored lengths stay in micrometres; only their pixel display depends on this, and
        // ShowLayout formats them again.
        job_.layout.resolution = resolution_->itemData(listIndex).toInt();
    }
    ShowLayout();
    // Lengths shown in pixels, the preview's dimension lines among them, follow the resolution.
    PostWindowMessage(dialog_, kPaperChangedMessage);
}

void SizePanel::ChooseUnit(int listIndex) {
    {
        TimedLock lock(job_.mutex, kJobWait);
        job_.layout.displayUnit = unit_->itemData(listIndex).toInt();
    }
    ShowLayout();
    // The preview's dimension lines are written in the unit.
    PostWindowMessage(dialog_, kPaperChangedMessage);
}

}  // namespace snapshot
