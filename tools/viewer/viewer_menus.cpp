/*
 * Builds three menus on the window's menu bar and returns the actions it made in ViewerActions.
 * Menu actions go through AddAction, which also adds them to the window. Their triggered signals
 * are then connected to ViewerWindow methods by lambdas that capture the window by reference, with
 * the window as context, so the connections end with it. The recent-files submenu is rebuilt from
 * RecentFiles each time it is about to show.
 */
#include "viewer_menus.h"

#include "viewer_window.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

QAction* AddAction(ViewerWindow& window, QMenu* menu, const QString& text, const QList<QKeySequence>& keys) {
    // Parented to the window, which therefore deletes it.
    auto* action = new QAction(text, &window);
    action->setShortcuts(keys);
    menu->addAction(action);
    window.addAction(action);
    return action;
}

void FillRecentMenu(ViewerWindow& window, QMenu* menu) {
    // clear deletes the entries made by addAction below, since the menu owns them, so each rebuild
    // starts empty.
    menu->clear();
    const QStringList paths = window.Recent().Paths();
    // An empty list shows one disabled placeholder entry instead.
    if (paths.isEmpty()) menu->addAction("(なし)")->setEnabled(false);
    int number = 1;
    for (const QString& path : paths) {
        // Entries are numbered from 1 with an & mnemonic, for example "&1 view.jpg". The entry
        // shows the file name, while the tooltip and status tip carry the full path.
        QAction* action = menu->addAction(QString("&%1 %2").arg(number++).arg(QFileInfo(path).fileName()));
        action->setToolTip(path);
        action->setStatusTip(path);
        // `path` is captured by value, because the loop's reference would not outlive the loop.
        QObject::connect(action, &QAction::triggered, &window, [&window, path] { window.OpenFile(path); });
    }
}

}  // namespace

ViewerActions BuildViewerMenus(ViewerWindow& window) {
    ViewerActions a;
    QMenu* file = window.menuBar()->addMenu("ファイル");
    a.open = AddAction(window, file, "開く…", {QKeySequence::Open});
    a.recent = file->addMenu("最近使ったファイル");
    // Rebuilt on every show, so paths added or removed since the last show appear. It is filled
    // once now as well, so the submenu has entries from the start.
    QObject::connect(a.recent, &QMenu::aboutToShow, &window, [&window, menu = a.recent] { FillRecentMenu(window, menu); });
    FillRecentMenu(window, a.recent);
    a.save = AddAction(window, file, "表示画像を保存…", {QKeySequence::Save});
    file->addSeparator();
    a.quit = AddAction(window, file, "終了", {QKeySequence::Quit});

    QMenu* edit = window.menuBar()->addMenu("編集");
    a.copy = AddAction(window, edit, "コピー", {QKeySequence::Copy});

    QMenu* view = window.menuBar()->addMenu("表示");
    // F11 and F both toggle full screen; checkable so the entry shows the state, which
    // ViewerWindow::changeEvent keeps in step.
    a.fullScreen = AddAction(window, view, "全画面表示", {QKeySequence(Qt::Key_F11), QKeySequence(Qt::Key_F)});
    a.fullScreen->setCheckable(true);
    // Esc leaves full screen; it is no menu entry, only the window's own.
    a.leaveFullScreen = new QAction(&window);
    a.leaveFullScreen->setShortcut(Qt::Key_Escape);
    window.addAction(a.leaveFullScreen);

    QObject::connect(a.open, &QAction::triggered, &window, [&window] { window.ChooseFile(); });
    QObject::connect(a.save, &QAction::triggered, &window, [&window] { window.ChooseAndSaveView(); });
    QObject::connect(a.quit, &QAction::triggered, &window, [&window] { window.close(); });
    QObject::connect(a.copy, &QAction::triggered, &window, [&window] { window.CopyView(); });
    // `triggered` carries the new checked state, which becomes the requested full-screen state.
    QObject::connect(a.fullScreen, &QAction::triggered, &window, [&window](bool on) { window.SetFullScreen(on); });
    QObject::connect(a.leaveFullScreen, &QAction::triggered, &window, [&window] { window.SetFullScreen(false); });
    return a;
}
