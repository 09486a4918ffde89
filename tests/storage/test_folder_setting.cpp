#include "storage/folder_setting.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "storage/settings.h"
#include "temp_folder.h"

namespace {

struct FolderCase {
    const char* value;
    bool ofThisSystem;
    bool ignored;
};

// Values a configuration file may bring along, from this computer or from a Windows installation.
const FolderCase kCases[] = {
    {"/home/examiner/.local/share/vistrel/gazou/", true, false},
    {"/mnt/nas/画像/", true, false},
    {"/", true, false},
    {"C:\\Quorvane\\gazou\\", false, true},
    {"D:\\Backup", false, true},
    {"c:/Quorvane/gazou/", false, true},
    {"D:", false, true},
    {"\\\\server\\share\\gazou\\", false, true},
    {"//server/share/gazou/", true, false},  // an absolute path here, whatever it meant elsewhere
    {"gazou/", false, true},
    {"./gazou/", false, true},
    {"~/gazou/", false, true},  // no shell expands the tilde for the program
    {" /home/examiner/gazou/", false, true},
    {"", false, false},  // empty: the default, nothing to tell
};

TEST(FolderSetting, TellsFoldersOfThisSystemFromOthers) {
    for (const FolderCase& c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(storage::IsFolderOfThisSystem(c.value), c.ofThisSystem);
        EXPECT_EQ(storage::IsIgnoredFolderSetting(c.value), c.ignored);
    }
}

TEST(FolderSetting, SaveFolderFallsBackToTheDefaultBelowTheDataFolder) {
    const std::string data = "/home/examiner/.local/share/vistrel/";
    for (const FolderCase& c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(storage::UsableSaveFolder(data, c.value),
                  c.ofThisSystem ? std::string(c.value) : data + "gazou/");
    }
}

TEST(FolderSetting, BackupFolderFallsBackToNone) {
    for (const FolderCase& c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(storage::UsableBackupFolder(c.value),
                  c.ofThisSystem ? std::string(c.value) : std::string());
    }
}

TEST(FolderSetting, MessageNamesTheIgnoredLineAndTheFolderUsedInstead) {
    const std::string save =
        storage::IgnoredFolderMessage(storage::kSaveFolder, "C:\\Quorvane\\gazou\\", "/data/vistrel/gazou/");
    EXPECT_EQ(save,
              "設定「SaveFolder:C:\\Quorvane\\gazou\\」はこのコンピュータのフォルダではないため使いません。\n"
              "代わりに /data/vistrel/gazou/ に保存します。\n"
              "設定の値は変更するまでそのまま残ります。");

    const std::string backup = storage::IgnoredFolderMessage(storage::kBackupFolder, "\\\\server\\share", "");
    EXPECT_EQ(backup,
              "設定「BackupFolder:\\\\server\\share」はこのコンピュータのフォルダではないため使いません。\n"
              "バックアップ先は設定されていないものとして扱います。\n"
              "設定の値は変更するまでそのまま残ります。");
}

// A configuration file from a Windows installation, read from disk as the start-up reads it (CP932, CR LF):
// both folders are ignored, each named in its own message, and the settings keep the values of the file.
TEST(FolderSetting, WindowsConfigurationFileAtStartUp) {
    TempFolder dir;
    const std::string config = dir.path() + "Vistrel_config.ini";
    {
        std::ofstream out(config, std::ios::binary);
        // "ref0 text:" with a CP932 name (耳：正常) as Windows wrote it.
        out << "Camera Number:0\r\n(*)Video Capture size(x,y):640,480\r\nref0 "
               "text:\x8e\xa8\x81\x46\x90\xb3\x8f\xed\r\n"
               "SaveFolder:C:\\Quorvane\\gazou\\\r\nBackupFolder:\\\\server\\share\r\n";
    }
    storage::Settings settings;
    ASSERT_EQ(storage::LoadSettings(config, settings), storage::LoadOutcome::kLoaded);
    ASSERT_EQ(settings.Get(storage::kRef0Text), "耳：正常");

    const storage::UsableFolders folders = storage::ChooseUsableFolders("/data/", settings);
    EXPECT_EQ(folders.saveFolder, "/data/gazou/");
    EXPECT_EQ(folders.backupFolder, "");
    ASSERT_EQ(folders.messages.size(), 2u);
    EXPECT_EQ(folders.messages[0],
              storage::IgnoredFolderMessage(storage::kSaveFolder, "C:\\Quorvane\\gazou\\", "/data/gazou/"));
    EXPECT_EQ(folders.messages[1],
              storage::IgnoredFolderMessage(storage::kBackupFolder, "\\\\server\\share", ""));
    EXPECT_EQ(settings.Get(storage::kSaveFolder), "C:\\Quorvane\\gazou\\");
    EXPECT_EQ(settings.Get(storage::kBackupFolder), "\\\\server\\share");
}

TEST(FolderSetting, FoldersOfThisComputerAreUsedWithoutMessage) {
    storage::Settings settings;
    settings.Set(storage::kSaveFolder, "/srv/gazou/");
    settings.Set(storage::kBackupFolder, "/mnt/backup");
    const storage::UsableFolders folders = storage::ChooseUsableFolders("/data/", settings);
    EXPECT_EQ(folders.saveFolder, "/srv/gazou/");
    EXPECT_EQ(folders.backupFolder, "/mnt/backup");
    EXPECT_TRUE(folders.messages.empty());

    // Fresh defaults: an empty save folder becomes the default, silently.
    const storage::UsableFolders fresh = storage::ChooseUsableFolders("/data/", storage::Settings());
    EXPECT_EQ(fresh.saveFolder, "/data/gazou/");
    EXPECT_EQ(fresh.backupFolder, "");
    EXPECT_TRUE(fresh.messages.empty());
}

}  // namespace
