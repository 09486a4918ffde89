// The command each item of the window's popups runs: the menu button's popups, the cells' right-click
// menus and the reference button's menu. Plain C++, no Qt.
#pragma once

#include "screen/commands.h"

namespace screen {

// The command an item of any popup runs; Command::None for an id no command answers.
Command CommandOfMenuItem(int itemId);

}  // namespace screen
