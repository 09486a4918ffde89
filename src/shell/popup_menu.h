// The window's popup menus (the menu button's, the cells' right-click menus and the reference button's):
// built from rows of data, each item running its command through the command table.
#pragma once

#include <vector>

#include <QPoint>
#include <QString>

#include "screen/commands.h"
#include "screen/menu_tables.h"
#include "shell/command_table.h"

class QWidget;

namespace shell {

// Shows the rows as a popup at a global point and returns the chosen item's command (None when the popup
// was closed without a choice). Items are named "m<id>", submenus "sub<position>", the popup `objectName`;
// an item whose command the table cannot carry out is shown disabled.
screen::Command ExecPopup(QWidget* parent, const std::vector<screen::MenuItem>& items, const QString& objectName,
                          QPoint at, const CommandTable& commands);

}  // namespace shell
