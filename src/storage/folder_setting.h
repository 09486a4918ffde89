#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace storage {

// Folder settings (SaveFolder:, BackupFolder:) copied in from another computer may hold paths that mean
// nothing here: "C:\Quorvane\gazou\", "\\server\share\", a relative name. Used as they are, they would
// create folders below the working folder and file captures there. Such a value is not used, but it stays
// in the setting (and in the configuration file) until the examiner changes it, so the file still works on
// the computer it came from.

// True when the value is an absolute path of this system (it starts with '/').
bool IsFolderOfThisSystem(std::string_view value);

// True when a folder setting holds a value that is not used: not empty, and not a folder of this system.
bool IsIgnoredFolderSetting(std::string_view value);

// The save folder to use: the setting's value when it is a folder of this system, otherwise (empty or
// ignored) the default save folder "<data folder>gazou/".
std::string UsableSaveFolder(const std::string& dataFolder, std::string_view value);

// The backup folder to use: the setting's value when it is a folder of this system, otherwise "" (no
// backup folder).
std::string UsableBackupFolder(std::string_view value);

// The start-up message for an ignored folder setting (slot kSaveFolder or kBackupFolder): it names the
// setting's line as it stands in the configuration file and what is used in its place. For the save
// folder, standIn is the folder used instead; for the backup folder it is ignored (there is none).
std::string IgnoredFolderMessage(int slot, std::string_view value, std::string_view standIn);

class Settings;

// Both folder settings at start-up, in one call: the folders to use, and one message for each ignored value
// (save folder first). The settings themselves are not changed. An empty save folder setting is not
// reported: it is given the default by the start-up as before.
struct UsableFolders {
    std::string saveFolder;    // ends as the setting's value does ('/' for the default)
    std::string backupFolder;  // "" for none
    std::vector<std::string> messages;
};
UsableFolders ChooseUsableFolders(const std::string& dataFolder, const Settings& settings);

}  // namespace storage
