#pragma once

// The settings commands of the main window's menu: the backup folder (32828), the save folder (32898) and
// the ten reference names (32867). A change is written to the configuration file at once.

#include <functional>
#include <string>

#include <QString>

class QWidget;

namespace storage {
class Settings;
}

namespace dialogs {

// Shows a folder chooser with the title, starting at start; the chosen folder, or "" when cancelled.
using FolderChooser = std::function<QString(QWidget* parent, const QString& title, const QString& start)>;
// QFileDialog::getExistingDirectory.
QString ChooseExistingFolder(QWidget* parent, const QString& title, const QString& start);

enum class SettingChange {
    kChanged,    // stored and saved
    kUnchanged,  // cancelled, or a path of fewer than 5 characters (the old value stays, silently)
    kRefused,    // too long for the setting: told, the old value stays
    kNotSaved,   // stored, but the configuration file could not be written: told
};

// "Backupフォルダ <present>": the chosen folder is stored without a trailing '/'.
SettingChange ChooseBackupFolder(QWidget* parent, storage::Settings& settings, const std::string& configPath,
                                 const FolderChooser& chooser = ChooseExistingFolder);
// "Folder for Saving : <present>": the chosen folder is stored with a trailing '/'. The new folder takes
// effect at the next start.
SettingChange ChooseSaveFolder(QWidget* parent, storage::Settings& settings, const std::string& configPath,
                               const FolderChooser& chooser = ChooseExistingFolder);

// Runs CSetrefnames on the ten names; OK stores all ten (an empty box stores an empty name), Cancel none.
SettingChange EditReferenceNames(QWidget* parent, storage::Settings& settings, const std::string& configPath);

// The message for a folder or name too long for a setting.
QString TooLongText(const QString& value);

}  // namespace dialogs
