/*
 * Builds the paper bar's controls and keeps them in step with the job's layout, which the job's
 * mutex guards. ShowLayout copies paper, orientation and scales under the lock, then sets the
 * widgets with their signals blocked, so showing a value never counts as a user choice. Each
 * Choose method writes one field under the lock and, once the lock is released, posts the
 * paper-changed message. The dialog answers that message by laying out the preview again and
 * calling ShowLayout on every panel.
 */
#include "paper_bar.h"

#include "dialog_ids.h"
#include "layout_rules.h"
#include "paper_table.h"
#include "snapshot_art.h"
#include "snapshot_strings.h"
#include "window_message.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

#include <chrono>

namespace snapshot {

namespace {
// Every lock in this file waits at most one second for the job's mutex.
constexpr std::chrono::milliseconds kJobWait{1000};
// Used both to draw the orientation pictures and as the buttons' icon size, so the drawings are
// never rescaled.
constexpr int kOrientationIconSize = 24;
}  // namespace

PaperBar::PaperBar(SnapshotJob& job, QWidget* dialog) : QFrame(dialog), job_(job), dialog_(dialog) {
    setObjectName(QString("dialog%1").arg(kPaperBarId));
    setFrameShape(QFrame::StyledPanel);

    paper_ = new QComboBox(this);
    paper_->setObjectName(QString::number(kPaperComboId));
    // Each entry's data is its paper index, and ChoosePaper reads that data rather than the list
    // position.
    for (int i = 0; i < kPaperCount; ++i) paper_->addItem(PaperName(i), i);

    landscape_ = new QRadioButton(QString::fromUtf8(snapshot_text::kLandscape), this);
    landscape_->setObjectName(QString::number(kLandscapeRadioId));
    landscape_->setIcon(QIcon(OrientationPicture(false, kOrientationIconSize)));
    portrait_ = new QRadioButton(QString::fromUtf8(snapshot_text::kPortrait), this);
    portrait_->setObjectName(QString::number(kPortraitRadioId));
    portrait_->setIcon(QIcon(OrientationPicture(true, kOrientationIconSize)));
    landscape_->setIconSize(QSize(kOrientationIconSize, kOrientationIconSize));
    portrait_->setIconSize(QSize(kOrientationIconSize, kOrientationIconSize));

    scale_ = new QComboBox(this);
    scale_->setObjectName(QString::number(kPreviewScaleComboId));
    // Entries start without text because ShowLayout writes each label from the automatic scale;
    // the data keeps the scale value itself.
    for (const int scale : kPreviewScales) scale_->addItem(QString(), scale);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->addWidget(new QLabel(QString::fromUtf8(snapshot_text::kPaperLabel), this));
    layout->addWidget(paper_);
    layout->addSpacing(18);
    layout->addWidget(new QLabel(QString::fromUtf8(snapshot_text::kOrientationLabel), this));
    layout->addWidget(landscape_);
    layout->addWidget(portrait_);
    layout->addSpacing(18);
    layout->addWidget(new QLabel(QString::fromUtf8(snapshot_text::kPreviewScaleLabel), this));
    layout->addWidget(scale_);
    layout->addStretch(1);

    connect(paper_, &QComboBox::activated, this, [this](int index) { ChoosePaper(paper_->itemData(index).toInt()); });
    // Both buttons of the exclusive pair emit toggled on a change, so only the one turned on acts.
    connect(landscape_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ChooseOrientation(kOrientationLandscape);
    });
    connect(portrait_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ChooseOrientation(kOrientationPortrait);
    });
    connect(scale_, &QComboBox::activated, this, &PaperBar::ChooseScale);
    ShowLayout();
}

void PaperBar::ShowLayout() {
    int paperIndex = 0, orientation = 0, scale = 0, automaticScale = 100;
    {
        TimedLock lock(job_.mutex, kJobWait);
        paperIndex = job_.layout.paperIndex;
        orientation = job_.layout.orientation;
        scale = job_.layout.previewScale;
        automaticScale = job_.layout.automaticScale;
    }
    // Without the blockers, setChecked would fire toggled and post a change message for a value
    // that came from the job.
    const QSignalBlocker blockPaper(paper_), blockLandscape(landscape_), blockPortrait(portrait_), blockScale(scale_);
    paper_->setCurrentIndex(SanitisedPaperIndex(paperIndex));
    landscape_->setChecked(orientation != kOrientationPortrait);
    portrait_->setChecked(orientation == kOrientationPortrait);
    // Every label is rewritten because the automatic entry's text depends on automaticScale. If no
    // entry holds `scale`, the selection stays where it was.
    for (int i = 0; i < scale_->count(); ++i) {
        const int value = scale_->itemData(i).toInt();
        scale_->setItemText(i, PreviewScaleText(value, automaticScale));
        if (value == scale) scale_->setCurrentIndex(i);
    }
}

void PaperBar::ChoosePaper(int index) {
    {
        TimedLock lock(job_.mutex, kJobWait);
        job_.layout.paperIndex = SanitisedPaperIndex(index);
        ApplyPaperChange(job_.layout);
    }
    ReportChange();
}

void PaperBar::ChooseOrientation(int orientation) {
    {
        TimedLock lock(job_.mutex, kJobWait);
        // Returning inside the braces releases the lock and skips ReportChange, so choosing the
        // current orientation again posts nothing.
        if (job_.layout.orientation == orientation) return;
        job_.layout.orientation = orientation;
        ApplyPaperChange(job_.layout);
    }
    ReportChange();
}

void PaperBar::ChooseScale(int listIndex) {
    {
        TimedLock lock(job_.mutex, kJobWait);
        job_.layout.previewScale = scale_->itemData(listIndex).toInt();
    }
    ReportChange();
}

void PaperBar::ReportChange() { PostWindowMessage(dialog_, kPaperChangedMessage); }

}  // namespace snapshot
