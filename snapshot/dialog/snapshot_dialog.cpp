/*
 * Runs the snapshot dialog. Run calls Initialise, which reads the stored layout into the job,
 * builds the panels and the preview and restores the window, then executes the dialog. Children
 * report back through window messages that event dispatches. A paper or frame-size change makes
 * the preview and every panel show the layout again, and turn and zoom messages set the preview's
 * speeds while a button is held. Every ending passes through done, which stops the wheel stepper
 * and writes the settings once.
 */
#include "snapshot_dialog.h"

#include "command_panel.h"
#include "completion_dialog.h"
#include "dialog_ids.h"
#include "options_panel.h"
#include "output_commands.h"
#include "paper_bar.h"
#include "preview/paper_preview.h"
#include "size_panel.h"
#include "snapshot_art.h"
#include "snapshot_settings.h"
#include "snapshot_strings.h"
#include "wheel_stepper.h"
#include "window_message.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <chrono>

namespace snapshot {

namespace {

constexpr std::chrono::milliseconds kJobWait{1000};
constexpr int kTurnStep = 30;
constexpr int kZoomStep = 1;

}  // namespace

SnapshotDialog::SnapshotDialog(QWidget* owner, SnapshotJob& job, const OutputDialogs& dialogs)
    : QDialog(owner), job_(job), dialogs_(dialogs) {
    setObjectName(QString("dialog%1").arg(kMainDialogId));
    setWindowTitle(QString::fromUtf8(snapshot_text::kDialogTitle));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    setModal(true);
}

SnapshotDialog::~SnapshotDialog() {
    // The preview's motion thread uses the job; it stops before anything else goes.
    delete preview_;
    preview_ = nullptr;
}

int SnapshotDialog::Run() {
    // A dialog that could not be built ends as closed without ever being shown.
    if (!Initialise()) return kEndClosed;
    return exec();
}

bool SnapshotDialog::Initialise() {
    setWindowIcon(DialogIcon());
    {
        TimedLock lock(job_.mutex, kJobWait);
        // Read before any panel exists, so each panel's constructor already shows the stored
        // layout.
        LoadLayoutSettings(job_.layout, job_.plainPictureJob);
    }

    paperBar_ = new PaperBar(job_, this);
    sizePanel_ = new SizePanel(job_, this);
    options_ = new OptionsPanel(job_, this);
    commands_ = new CommandPanel(this);
    // Qt's widgets cannot fail to be made, so of the window-creation failures only the preview's
    // remains: a job without a panorama's live view or an ordinary picture has nothing to show.
    const bool hasView = job_.plainPictureJob ? static_cast<bool>(job_.plainPicture) : static_cast<bool>(job_.liveView);
    if (!hasView) {
        ShowMessage(this, QString::fromUtf8(snapshot_text::kPreviewFailed), MessageIcon::kStop);
        return false;
    }
    preview_ = new CPaperPreview(job_, this);
    // The stepper turns wheel notches into a zoom speed for the preview, and the preview can ask
    // for it to stop.
    wheel_ = new WheelStepper([this](int speed) { preview_->SetZoomSpeed(speed, false); }, this);
    connect(preview_, &CPaperPreview::wheelTimerStopWanted, wheel_, &WheelStepper::Stop);
    connect(commands_, &CommandPanel::commandChosen, this, &SnapshotDialog::RunCommand);

    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    left->addWidget(sizePanel_);
    left->addWidget(options_);
    left->addWidget(commands_);
    left->addStretch(1);
    auto* below = new QHBoxLayout;
    below->addLayout(left, 0);
    below->addWidget(preview_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(paperBar_);
    layout->addLayout(below, 1);

    paperBar_->ShowLayout();
    sizePanel_->ShowLayout();
    options_->ShowLayout();
    RestoreWindow();
    return true;
}

void SnapshotDialog::RestoreWindow() {
    // Used only when no screen is found. Right and bottom are one past the last pixel, which is
    // why the +1 is applied to the screen's area.
    WindowRect workArea{0, 0, 1920, 1080};
    QRect area;
    if (const QScreen* screen = (parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen())) {
        area = screen->availableGeometry();
        workArea = WindowRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    }
    LayoutSettings layout;
    {
        TimedLock lock(job_.mutex, kJobWait);
        layout = job_.layout;
    }
    resize(960, 680);
    if (const std::optional<WindowRect> rect = RestoredFrameRect(layout, workArea)) {
        // WindowRect's right and bottom are exclusive and QRect's corners inclusive, hence the -1:
        // a rect from 0 to 960 gives corners 0 and 959.
        setGeometry(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
        setWindowState(windowState() & ~Qt::WindowMaximized);
    } else {
        // Without a window manager nobody enacts the maximised state: the dialog takes the free
        // area itself, and a window manager keeps it so as it maximises.
        if (area.isValid()) setGeometry(area);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void SnapshotDialog::StoreSettings() {
    // settingsStored_ makes a later done call write nothing. A null paper bar means Initialise
    // stopped before building the panels, so the stored settings are left as they were.
    if (settingsStored_ || paperBar_ == nullptr) return;
    settingsStored_ = true;
    LayoutSettings layout;
    {
        TimedLock lock(job_.mutex, kJobWait);
        job_.layout.frameZoomed = isMaximized();
        // A maximised window keeps the last normal rectangle already in the layout, so the
        // screen-sized frame is never stored as the restore size.
        if (!job_.layout.frameZoomed) {
            const QRect shown = geometry();
            job_.layout.hasFrameRect = true;
            job_.layout.frameRect = WindowRect{shown.left(), shown.top(), shown.right() + 1, shown.bottom() + 1};
        }
        layout = job_.layout;
    }
    SaveLayoutSettings(layout);
}

void SnapshotDialog::done(int code) {
    // Stopped first so that it sends the preview no more zoom speeds while the dialog ends.
    if (wheel_ != nullptr) wheel_->Stop();
    StoreSettings();
    QDialog::done(code);
}

// Escape and the window's close button close the dialog as "画面を閉じる" does.
void SnapshotDialog::reject() { done(kEndClosed); }

bool SnapshotDialog::event(QEvent* event) {
    // MessageOf yields the posted window message carried by the event, or null; any other event
    // goes to QDialog.
    if (const WindowMessage* message = MessageOf(event)) {
        switch (message->id) {
            case kPaperChangedMessage:
            case kFrameResizedMessage:
                TakeLayoutChange();
                event->accept();
                return true;
            case kTurnLeftMessage:
            case kTurnRightMessage:
            case kTurnUpMessage:
            case kTurnDownMessage:
            case kZoomInMessage:
            case kZoomOutMessage:
                // A non-zero wParam means the button was pressed, and zero that it was released.
                TakeTurnMessage(message->id, message->wParam != 0);
                event->accept();
                return true;
            default:
                break;
        }
    }
    return QDialog::event(event);
}

void SnapshotDialog::wheelEvent(QWheelEvent* event) {
    // Until Initialise has made the stepper, wheel events go to QDialog's own handler.
    if (wheel_ == nullptr) return QDialog::wheelEvent(event);
    wheel_->Turn(event->angleDelta().y());
    event->accept();
}

void SnapshotDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The automatic scale follows the preview's size; its entry in the paper bar shows it.
    if (paperBar_ != nullptr) QTimer::singleShot(0, paperBar_, &PaperBar::ShowLayout);
}

void SnapshotDialog::TakeLayoutChange() {
    // Each pointer is checked because a message can arrive before Initialise has made that child.
    if (preview_ != nullptr) preview_->Relayout();
    if (paperBar_ != nullptr) paperBar_->ShowLayout();
    if (sizePanel_ != nullptr) sizePanel_->ShowLayout();
    if (options_ != nullptr) options_->ShowLayout();
}

void SnapshotDialog::TakeTurnMessage(unsigned id, bool pressed) {
    if (preview_ == nullptr) return;
    switch (id) {
        case kTurnLeftMessage:
        case kTurnRightMessage:
            // Left gives +30 and right -30, and releasing either sets 0. pressed is passed along
            // with the speed.
            preview_->SetHorizontalSpeed(pressed ? (id == kTurnLeftMessage ? kTurnStep : -kTurnStep) : 0, pressed);
            break;
        case kTurnUpMessage:
        case kTurnDownMessage:
            preview_->SetVerticalSpeed(pressed ? (id == kTurnUpMessage ? kTurnStep : -kTurnStep) : 0, pressed);
            break;
        default:
            // event forwards only the six turn and zoom ids, so any other id here is zoom in or
            // out, which move by 1 either way.
            preview_->SetZoomSpeed(pressed ? (id == kZoomInMessage ? kZoomStep : -kZoomStep) : 0, pressed);
            break;
    }
}

void SnapshotDialog::RunCommand(int id) {
    // The two close links end the dialog at once, without running an output command.
    if (id == kCloseLinkId) return done(kEndClosed);
    if (id == kCancelAllLinkId) return done(kEndCancelledAll);
    OutputCommands commands(this, job_, dialogs_);
    int told = 0, endCode = 0;
    // When the command returns false, told stays 0 and the dialog stays open with nothing
    // reported.
    if (id == kCopyLinkId && commands.Copy()) {
        told = snapshot_string::kCopied;
        endCode = kEndCopied;
    } else if (id == kPrintLinkId && commands.Print()) {
        told = snapshot_string::kPrinted;
        endCode = kEndPrinted;
    } else if (id == kSaveLinkId && commands.Save()) {
        told = snapshot_string::kSaved;
        endCode = kEndSaved;
    }
    if (told == 0) return;
    CompletionDialog completion(this, SnapshotText(told));
    // The dialog ends with the command's code only when the completion dialog asks to close;
    // otherwise the user can output again.
    if (completion.AskToClose()) done(endCode);
}

}  // namespace snapshot
