#pragma once

#include <string>

namespace platform {

// Moves a file to the user's trash in the freedesktop.org trash layout, so the desktop's
// file manager can restore it: the home trash ($XDG_DATA_HOME/Trash, created when missing) for files on the
// same file system, else the ".Trash-<uid>" folder at the top of the file's own file system. Nothing is ever
// copied: a file that cannot be renamed into a trash stays where it is and the call returns false.
bool MoveFileToTrash(const std::string& path);

}  // namespace platform
