/*
 * Checks how a configured folder is judged by its text alone and what is used in its place when it
 * does not fit this system. One table of values feeds the first three tests, so a new row is tried
 * on the judgement, the save folder and the backup folder at once. The last test fixes the wording
 * shown to the user.
 */
#include "storage/folder_setting.h"

#include <string>

#include <gtest/gtest.h>

#include "storage/settings.h"

namespace {

// The two flags are not opposites: an empty value is neither a folder of this system nor an
// ignored setting, so it falls back without a message.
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

// A usable value comes back unchanged, so \"/\" stays \"/\". Any other, the empty one included,
// gives the data folder plus gazou/.
TEST(FolderSetting, SaveFolderFallsBackToTheDefaultBelowTheDataFolder) {
    const std::string data = "/home/examiner/.local/share/vistrel/";
    for (const FolderCase& c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(storage::UsableSaveFolder(data, c.value),
                  c.ofThisSystem ? std::string(c.value) : data + "gazou/");
    }
}

// There is no default place for backups, so an unusable value becomes the empty string.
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

    // An empty replacement folder selects the other second sentence, which says that no backup
    // folder is set.
    const std::string backup = storage::IgnoredFolderMessage(storage::kBackupFolder, "\\\\server\\share", "");
    EXPECT_EQ(backup,
              "設定「BackupFolder:\\\\server\\share」はこのコンピュータのフォルダではないため使いません。\n"
              "バックアップ先は設定されていないものとして扱います。\n"
              "設定の値は変更するまでそのまま残ります。");
}

}  // namespace
