#include "main_frame.h"

#include "main_menus.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <array>

namespace oskerra {

bool IsOpenableDrop(const QString& path) {
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < 0) return false;
    const QString extension = path.mid(dot);
    for (const char* accepted : {".JPG", ".JPEG", ".JPE", ".BMP"})
        if (extension.compare(QLatin1String(accepted), Qt::CaseInsensitive) == 0) return true;
    return false;
}

CMainFrame::CMainFrame(std::unique_ptr<LensFileOpener> opener, QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(kTitle);
    BuildMenus(menuBar(), [this](int id) { emit menuCommand(id); });

    // The standard tool bar: it carries no buttons but can still be docked like the others.
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName("59392");
    addToolBar(Qt::TopToolBarArea, toolBar);

    auto* controlDock = new QToolBar("パノラマコントロール", this);
    controlDock->setObjectName("PanoramaControlDock");
    // The buttons lie in one row, so the bar docks only where a row fits.
    controlDock->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    controlBar_ = new CPanoramaControlBar(std::move(opener), controlDock);
    controlDock->addWidget(controlBar_);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, controlDock);

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName("ClientArea");
    clientArea_->setAutoFillBackground(true);
    QPalette white = clientArea_->palette();
    white.setColor(QPalette::Window, Qt::white);
    clientArea_->setPalette(white);
    setCentralWidget(clientArea_);

    // The message pane and the lock-key indicators; the keys' state is not tracked here.
    statusBar()->showMessage("レディ");
    static constexpr std::array<const char*, 4> kIndicators{"ｶﾅ", "CAP", "NUM", "SCRL"};
    for (const char* text : kIndicators) {
        auto* pane = new QLabel(QString::fromUtf8(text), statusBar());
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(pane->text()) + 12);
        statusBar()->addPermanentWidget(pane);
        indicators_.append(pane);
    }
}

void CMainFrame::showEvent(QShowEvent* event) {
    // Whatever show mode was asked for, the main window comes up maximised.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // Without a window manager nobody enacts the maximised state, so the window also takes the
        // screen's free area itself; a window manager then keeps it as it maximises.
        if (QScreen* s = screen()) setGeometry(s->availableGeometry());
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    }
    QMainWindow::showEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    event->acceptProposedAction();
    OpenDroppedFiles(paths);
}

void CMainFrame::OpenDroppedFiles(const QStringList& paths) {
    for (const QString& path : paths)
        if (IsOpenableDrop(path)) controlBar_->OpenLensPhotograph(path);
}

}  // namespace oskerra
