#pragma once

#include <string>

namespace platform {

// The folder that holds the configuration file, the data file and (by default) the captures.
// Chosen from, in order: the --data-dir option, VISTREL_DATA_DIR, $XDG_DATA_HOME/vistrel/,
// ~/.local/share/vistrel/, and the fixed fallback /var/tmp/Quorvane/ when no home is known. Always ends in
// '/'.
std::string ResolveDataFolder(const std::string& option);

// Creates a folder and its parents, private to the user (storage::CreatePrivateFolders); an existing folder
// is the normal case and keeps its mode, failures are ignored.
void CreateFolder(const std::string& path);

}  // namespace platform
