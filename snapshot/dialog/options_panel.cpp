/*
 * Two check boxes mirror `job_.layout.sharpen` and `job_.layout.wideView`. Each toggle writes its
 * flag into the job under the job's mutex, and `ShowLayout` copies the job's flags back into the
 * boxes with their signals blocked. Toggling wide view also posts `kPaperChangedMessage`, so the
 * dialog lays the frame out again.
 */
#include "options_panel.h"

#include "dialog_ids.h"
#include "snapshot_strings.h"
#include "window_message.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <chrono>

namespace snapshot {

namespace {
constexpr std::chrono::milliseconds kJobWait{1000};
}  // namespace

OptionsPanel::OptionsPanel(SnapshotJob& job, QWidget* dialog) : QFrame(dialog), job_(job), dialog_(dialog) {
    setObjectName(QString("dialog%1").arg(kOptionsPanelId));
    setFrameShape(QFrame::StyledPanel);
    sharpen_ = new QCheckBox(QString::fromUtf8(snapshot_text::kSharpen), this);
    sharpen_->setObjectName(QString::number(kSharpenCheckId));
    wideView_ = new QCheckBox(QString::fromUtf8(snapshot_text::kWideView), this);
    wideView_->setObjectName(QString::number(kWideViewCheckId));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(sharpen_);
    layout->addWidget(wideView_);

    connect(sharpen_, &QCheckBox::toggled, this, [this](bool on) {
        TimedLock lock(job_.mutex, kJobWait);
        job_.layout.sharpen = on;
    });
    connect(wideView_, &QCheckBox::toggled, this, [this](bool on) {
        {
            TimedLock lock(job_.mutex, kJobWait);
            // A plain-picture job keeps wide view off even if the box is somehow toggled on.
            job_.layout.wideView = on && !job_.plainPictureJob;
        }
        // The frame shows the strip or the perspective view from now on.
        PostWindowMessage(dialog_, kPaperChangedMessage);
    });
    // The signals are already connected, so the initial state is set through `ShowLayout`, which
    // blocks them.
    ShowLayout();
}

void OptionsPanel::ShowLayout() {
    bool sharpen = false, wideView = false;
    {
        TimedLock lock(job_.mutex, kJobWait);
        sharpen = job_.layout.sharpen;
        wideView = job_.layout.wideView;
    }
    // Without the blockers, `setChecked` would write the same values straight back and post a
    // needless paper-changed message.
    const QSignalBlocker blockSharpen(sharpen_), blockWide(wideView_);
    sharpen_->setChecked(sharpen);
    wideView_->setChecked(wideView);
    // Wide view is never offered for a plain picture.
    wideView_->setEnabled(!job_.plainPictureJob);
}

}  // namespace snapshot
