/*
 * Builds a QMenu from rows of data, runs it modally and translates the chosen row into a command.
 * AddItems stores each item's id in its action, and ExecPopup reads it back after the menu closes.
 * The command is returned, not triggered, so carrying it out is left to the caller.
 */
#include "shell/popup_menu.h"

#include <utility>

#include <QMenu>

#include "screen/menu_item_commands.h"

namespace shell {

namespace {

using screen::Command;

void AddItems(QMenu& popup, const std::vector<screen::MenuItem>& items, const CommandTable& commands) {
    int position = 0;
    for (const screen::MenuItem& item : items) {
        // Separators count as positions too: a submenu after one item and one separator is named
        // "sub2". Counting restarts at 0 inside each submenu.
        const int at = position++;
        if (item.separator) {
            popup.addSeparator();
            continue;
        }
        const QString text = QString::fromStdString(item.text);
        if (!item.submenu.empty()) {
            QMenu* sub = popup.addMenu(text);
            sub->setObjectName(QStringLiteral("sub%1").arg(at));
            AddItems(*sub, item.submenu, commands);
            continue;
        }
        QAction* action = popup.addAction(text);
        action->setObjectName(QStringLiteral("m%1").arg(item.id));
        action->setData(item.id);
        // Must come before setChecked, which has no effect on an action that is not checkable.
        action->setCheckable(item.check != screen::MenuCheck::None || item.checked);
        action->setChecked(item.checked);
        const QAction* command = commands.action(screen::CommandOfMenuItem(item.id));
        action->setEnabled(command != nullptr && command->isEnabled());
    }
}

}  // namespace

Command ExecPopup(QWidget* parent, const std::vector<screen::MenuItem>& items, const QString& objectName,
                  QPoint at, const CommandTable& commands) {
    if (items.empty()) return Command::None;
    QMenu popup(parent);
    popup.setObjectName(objectName);
    AddItems(popup, items, commands);
    const QAction* chosen = popup.exec(at);
    // The action belongs to the local popup, so its id is read before the popup is destroyed on
    // return.
    return chosen == nullptr ? Command::None : screen::CommandOfMenuItem(chosen->data().toInt());
}

}  // namespace shell
