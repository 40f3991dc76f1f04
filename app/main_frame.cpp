/*
 * Builds the main window and wires the document, the view, the control bar and the picture-output
 * commands together. A menu command goes first to the document file commands, then to the view,
 * then to picture output; only when none of them takes it is it emitted as menuCommand for the
 * application. Every change to the document is made while the view's document-change hold is kept.
 * Messages and the view rebuild come after that hold has ended. An application-wide event filter
 * turns wheel movements over this window into view zoom.
 */
#include "main_frame.h"

#include "document/document_messages.h"
#include "lens/lens_image.h"
#include "main_menus.h"
#include "oskerra_strings.h"
#include "picture_output_commands.h"
#include "record/panorama.h"
#include "window_message.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

#include <array>

namespace oskerra {

bool IsOpenableDrop(const QString& path) {
    // The extension starts at the last dot, so "dir.jpg/x" yields ".jpg/x" and is refused, while
    // "photo.Jpeg" yields ".Jpeg" and is taken.
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < 0) return false;
    const QString extension = path.mid(dot);
    for (const char* accepted : {".JPG", ".JPEG", ".JPE", ".BMP"})
        if (extension.compare(QLatin1String(accepted), Qt::CaseInsensitive) == 0) return true;
    return false;
}

CMainFrame::CMainFrame(std::unique_ptr<LensFileOpener> opener, QWidget* parent, ViewOptions viewOptions)
    : QMainWindow(parent) {
    setWindowTitle(kTitle);
    BuildMenus(menuBar(), [this](int id) {
        // The first handler that returns true ends the search, so a command id the document
        // handles never reaches the view.
        if (!OnDocumentCommand(id) && !view_->OnCommand(id) && !(pictureOutput_ && pictureOutput_->OnCommand(id)))
            emit menuCommand(id);
    });

    // The standard tool bar: it carries no buttons but can still be docked like the others.
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName("59392");
    addToolBar(Qt::TopToolBarArea, toolBar);

    auto* controlDock = new QToolBar("パノラマコントロール", this);
    controlDock->setObjectName("PanoramaControlDock");
    // The buttons lie in one row, so the bar docks only where a row fits.
    controlDock->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    // The opener moves into the control bar on the next line, so the hook has to be set while it
    // is still reachable here.
    if (opener) opener->SetAcceptedHook([this](const Corvato::COpenLensFile& accepted) { TakeAccepted(accepted); });
    controlBar_ = new CPanoramaControlBar(std::move(opener), controlDock);
    controlDock->addWidget(controlBar_);
    // document_ is declared before the widget pointers, so it already exists when its reference is
    // passed on here.
    pictureOutput_ = new PictureOutputCommands(document_, this);
    // Connected again to the view below, so every control-bar command reaches both picture output
    // and the view.
    connect(controlBar_, &CPanoramaControlBar::commandRequested, pictureOutput_, &PictureOutputCommands::OnCommand);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, controlDock);

    view_ = new COskerraView(document_, this, std::move(viewOptions));
    view_->setObjectName("ClientArea");
    setCentralWidget(view_);
    connect(controlBar_, &CPanoramaControlBar::speedRequested, view_, [this](SpeedAxis axis, int speed) {
        if (axis == SpeedAxis::kHorizontal) view_->SetHorizontalSpeed(speed, true);
        if (axis == SpeedAxis::kVertical) view_->SetVerticalSpeed(speed, true);
        if (axis == SpeedAxis::kZoom) view_->SetZoomSpeed(speed, true);
    });
    connect(controlBar_, &CPanoramaControlBar::allSpeedsStopped, view_, &COskerraView::StopAllSpeeds);
    connect(controlBar_, &CPanoramaControlBar::commandRequested, view_, &COskerraView::OnCommand);
    connect(view_, &COskerraView::documentViewChanged, this, &CMainFrame::UpdateControlBar);
    // The hold is wrapped in a shared_ptr<void>, so picture output can keep the hold for as long
    // as it needs without knowing its type.
    pictureOutput_->SetDocumentHold([this] { return std::shared_ptr<void>(view_->LockForDocumentChange()); });
    qApp->installEventFilter(this);

    // The message pane and the lock-key indicators; the keys' state is not tracked here.
    statusBar()->showMessage("レディ");
    static constexpr std::array<const char*, 4> kIndicators{"ｶﾅ", "CAP", "NUM", "SCRL"};
    for (const char* text : kIndicators) {
        auto* pane = new QLabel(QString::fromUtf8(text), statusBar());
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        // Each pane is at least as wide as its label plus 12 pixels.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(pane->text()) + 12);
        statusBar()->addPermanentWidget(pane);
        indicators_.append(pane);
    }
}

CMainFrame::~CMainFrame() {
    // Removed first so the filter is not called once the view is gone.
    qApp->removeEventFilter(this);
    // Deleted here, while document_ is still alive. As a child widget it would otherwise be
    // destroyed by the base class, which runs only after document_ has already been destroyed.
    delete view_;
    view_ = nullptr;
}

QWidget* CMainFrame::ClientArea() const { return view_; }

void CMainFrame::TakeAccepted(const Corvato::COpenLensFile& accepted) {
    // This default message stays when kind 0 brings no lens image or no photograph.
    int message = kMsgPanoramaConversionFailed;
    {
        // The hold ends at the closing brace, so it is never kept during the modal message box or
        // the rebuild.
        const auto hold = view_->LockForDocumentChange();
        document_.SetLensType(accepted.nViewType);
        document_.NoteSuccessfulOpening();
        if (accepted.nViewType != 0) {
            message = document_.TakeLensPanorama(accepted.pPanorama);
        } else if (accepted.pLensImage) {
            // The lens image hands out its photograph with a reference of the caller's.
            const Ref<Bitmap24> photograph = Ref<Bitmap24>::Adopt(accepted.pLensImage->GetImage());
            if (photograph) message = document_.SetPlainPicture(photograph.get());
        }
    }
    if (message != kMsgNone) ShowMessage(this, OskerraStrings().Text(message), MessageIcon::kStop);
    // Runs even after a failure, so the view and control bar follow the lens type that was already
    // set.
    DocumentChanged();
}

void CMainFrame::DocumentChanged() {
    view_->Rebuild();
    UpdateControlBar();
}

void CMainFrame::UpdateControlBar() {
    ControlBarState state;
    state.wideMode = document_.IsWideMode();
    // True when either a view renderer or a plain bitmap exists.
    state.hasScreenPicture = document_.GetViewRenderer() || document_.GetPlainBitmap();
    state.hasPanorama = document_.GetPanorama() != nullptr;
    state.lensType = document_.LensType();
    controlBar_->UpdateEnabling(state);
}

bool CMainFrame::OpenDocument(const QString& path) {
    int message = kMsgNone;
    {
        const auto hold = view_->LockForDocumentChange();
        // The path is passed in the platform's local file-name encoding.
        message = document_.Load(QFile::encodeName(path).toStdString());
    }
    if (message != kMsgNone) {
        ShowMessage(this, OskerraStrings().Text(message), MessageIcon::kStop);
        return false;
    }
    // The path and title change only after a successful load, so a failed load leaves the previous
    // file name in place.
    document_.SetModified(false);
    documentPath_ = QFileInfo(path).absoluteFilePath();
    ShowDocumentTitle();
    DocumentChanged();
    return true;
}

bool CMainFrame::SaveDocument(const QString& path) {
    int error = 0;
    {
        // The direction being saved is the one the motion thread last stored.
        const auto hold = view_->LockForDocumentChange();
        error = document_.Save(QFile::encodeName(path).toStdString());
    }
    if (error != 0) {
        // The path and the numeric error from Save are shown together in the message.
        ShowMessage(this, QStringLiteral("%1 を保存できませんでした。(エラー %2)").arg(path).arg(error),
                    MessageIcon::kStop);
        return false;
    }
    document_.SetModified(false);
    documentPath_ = QFileInfo(path).absoluteFilePath();
    ShowDocumentTitle();
    return true;
}

bool CMainFrame::OnDocumentCommand(int commandId) {
    switch (commandId) {
        case oskerra_command::kFileOpen: {
            const QString path = fileDialog_(this, DocumentFileAction::kOpen, documentPath_);
            // An empty path leaves everything as it is, but the command still counts as handled.
            if (!path.isEmpty()) OpenDocument(path);
            return true;
        }
        case oskerra_command::kFileSave:
            // A document without a file of its own is saved as a new one.
            if (!documentPath_.isEmpty()) {
                SaveDocument(documentPath_);
                return true;
            }
            // Reached only when the document has no file yet, so it asks for a name.
            [[fallthrough]];
        case oskerra_command::kFileSaveAs: {
            const QString path = fileDialog_(this, DocumentFileAction::kSave, documentPath_);
            if (!path.isEmpty()) SaveDocument(path);
            return true;
        }
        default:
            // False lets the menu route pass the command on to the view and then to picture
            // output.
            return false;
    }
}

void CMainFrame::ShowDocumentTitle() {
    // For example, "trip.pan - Ombrina２"; with no file only the title is shown.
    setWindowTitle(documentPath_.isEmpty() ? kTitle : QFileInfo(documentPath_).fileName() + " - " + kTitle);
}

void CMainFrame::showEvent(QShowEvent* event) {
    // Whatever show mode was asked for, the main window comes up maximised.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // Without a window manager nobody enacts the maximised state, so the window also takes the
        // screen's free area itself; a window manager then keeps it as it maximises.
        if (QScreen* s = screen()) setGeometry(s->availableGeometry());
        // The minimised bit is cleared so that a window started minimised still ends up maximised.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    }
    QMainWindow::showEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL drag is accepted here; the file type is checked only on drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    // The drop is accepted even when none of the paths can be opened.
    event->acceptProposedAction();
    OpenDroppedFiles(paths);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the program passes here, also the messages that worker threads post; those
    // are only looked at once they are handed over (MessageOf), and are not the filter's.
    if (MessageOf(event)) return false;
    if (event->type() == QEvent::Wheel && view_) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Wheel turns over other top-level windows, such as dialogs, pass through untouched.
        if (widget && widget->window() == this) {
            // Only the vertical angle is used; horizontal wheel turns are swallowed without
            // zooming.
            view_->WheelZoom(static_cast<QWheelEvent*>(event)->angleDelta().y());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::OpenDroppedFiles(const QStringList& paths) {
    for (const QString& path : paths)
        if (IsOpenableDrop(path)) controlBar_->OpenLensPhotograph(path);
}

}  // namespace oskerra
