// In which display modes each command of the main window can run. Plain C++, no Qt; the window disables a
// command's action in the modes where it cannot, so its button, key or menu item does nothing there.
#pragma once

#include "screen/commands.h"
#include "screen/mode_table.h"

namespace screen {

// False only where the command has nothing to work on: an examination start or an ID choice while one
// runs, the recording's and the cameras' commands outside Live, the player's outside Playback. Every
// command a mode's popups show is enabled in that mode.
bool CommandEnabled(DisplayMode mode, Command command);

}  // namespace screen
