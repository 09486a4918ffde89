#pragma once

#include <string>

namespace storage {

// Folders the program makes are readable by the user alone (0700, narrowed further by the umask): the save
// folder holds patients' pictures and the data folder their IDs. Folders that exist keep their modes, since a
// clinic may share one with a group on purpose. Both are true when the folder exists afterwards.

// The folder alone: its parent must exist (a save folder on a drive that is not mounted is not made on the
// disk underneath).
bool CreatePrivateFolder(const std::string& path);

// The folder and every missing folder above it.
bool CreatePrivateFolders(const std::string& path);

// A year folder: made with its save folder's mode (so a save folder a clinic shares with a group on purpose
// stays shared below), private when the save folder's mode cannot be read. Its parent must exist.
bool CreateFolderLikeItsParent(const std::string& path);

// A capture's year folder, with its save folder and the folders above made private first where missing.
bool CreateCaptureFolder(const std::string& path);

}  // namespace storage
