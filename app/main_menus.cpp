/*
 * Builds the menu bar from kMainMenu in one pass and starts a new menu whenever an entry's menu
 * title differs from the one before, so all entries of one menu must sit together in the table.
 */
#include "main_menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace oskerra {

void BuildMenus(QMenuBar* bar, const std::function<void(int commandId)>& route) {
    QMenu* current = nullptr;
    QString currentTitle;
    for (const MenuEntry& entry : kMainMenu) {
        const QString title = QString::fromUtf8(entry.menu);
        if (current == nullptr || title != currentTitle) {
            current = bar->addMenu(title);
            currentTitle = title;
        }
        if (entry.commandId == 0) {
            current->addSeparator();
            continue;
        }
        QAction* action = current->addAction(QString::fromUtf8(entry.text));
        action->setData(entry.commandId);
        if (entry.shortcut[0] != '\0') action->setShortcut(QKeySequence(QString::fromUtf8(entry.shortcut)));
        const int id = entry.commandId;
        // route is captured by value, so the caller's function object may end before the actions
        // fire.
        QObject::connect(action, &QAction::triggered, bar, [route, id] { route(id); });
    }
}

}  // namespace oskerra
