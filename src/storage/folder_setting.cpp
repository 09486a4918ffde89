/*
 * Decides which configured folders can be used here and words a message for those that cannot. The
 * test is the leading '/' alone; whether the folder exists is not checked. ChooseUsableFolders
 * reads both settings and applies the same test to choose the folders and to report ignored
 * values, so the two agree.
 */
#include "storage/folder_setting.h"

#include "storage/settings.h"

namespace storage {

bool IsFolderOfThisSystem(std::string_view value) {
    return !value.empty() && value.front() == '/';
}

bool IsIgnoredFolderSetting(std::string_view value) {
    // "C:\gazou\" is ignored, while "" counts as not set and so brings no message.
    return !value.empty() && !IsFolderOfThisSystem(value);
}

std::string UsableSaveFolder(const std::string& dataFolder, std::string_view value) {
    if (IsFolderOfThisSystem(value)) return std::string(value);
    // No separator is added, so dataFolder must already end in '/'.
    return dataFolder + "gazou/";
}

std::string UsableBackupFolder(std::string_view value) {
    return IsFolderOfThisSystem(value) ? std::string(value) : std::string();
}

std::string IgnoredFolderMessage(int slot, std::string_view value, std::string_view standIn) {
    std::string text = "設定「";
    text += SettingKey(slot);
    text += value;
    text += "」はこのコンピュータのフォルダではないため使いません。\n";
    if (slot == kSaveFolder) {
        text += "代わりに ";
        text += standIn;
        text += " に保存します。\n";
    } else {
        text += "バックアップ先は設定されていないものとして扱います。\n";
    }
    text += "設定の値は変更するまでそのまま残ります。";
    return text;
}

UsableFolders ChooseUsableFolders(const std::string& dataFolder, const Settings& settings) {
    UsableFolders folders;
    const std::string save = settings.Get(kSaveFolder);
    const std::string backup = settings.Get(kBackupFolder);
    folders.saveFolder = UsableSaveFolder(dataFolder, save);
    folders.backupFolder = UsableBackupFolder(backup);
    if (IsIgnoredFolderSetting(save))
        folders.messages.push_back(IgnoredFolderMessage(kSaveFolder, save, folders.saveFolder));
    if (IsIgnoredFolderSetting(backup))
        folders.messages.push_back(IgnoredFolderMessage(kBackupFolder, backup, ""));
    return folders;
}

}  // namespace storage
