// The viewer's menus and their shortcuts, in Japanese like the rest of its window.
#pragma once

class QAction;
class QMenu;
class ViewerWindow;

struct ViewerActions {
    QAction* open = nullptr;
    QMenu* recent = nullptr;
    QAction* save = nullptr;
    QAction* quit = nullptr;
    QAction* copy = nullptr;
    QAction* fullScreen = nullptr;
    QAction* leaveFullScreen = nullptr;
};

// Fills the window's menu bar. Every action is also the window's own, so that its shortcut works
// while the menu bar is hidden in full screen.
ViewerActions BuildViewerMenus(ViewerWindow& window);
