#pragma once

#include "screen/commands.h"
#include "screen/mode_table.h"

namespace screen {

// The keys the main window looks at before any control sees them.
enum class Key { Enter, Space, Left, Right, Up, Down, Backspace, Escape, F1, F2, F3, Other };

// What a key does in a display mode. Keys the window does not claim pass on to the focused control, so a
// default button never takes Enter.
Command CommandForKey(DisplayMode mode, Key key);

}  // namespace screen
