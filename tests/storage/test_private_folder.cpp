// Folders the program makes for patients' pictures and IDs are the user's alone; folders that exist keep
// their modes; a year folder takes its save folder's; a copy's year folder in the backup folder follows the
// user's umask.
#include "storage/private_folder.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/backup.h"
#include "storage/capture_names.h"
#include "storage/file_index.h"
#include "temp_folder.h"

namespace {

// The permission bits of a folder, or -1 when there is none.
int ModeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// Runs with a known umask, put back at the end.
class PrivateFolders : public testing::Test {
protected:
    void SetUp() override { m_umask = ::umask(022); }
    void TearDown() override { ::umask(m_umask); }
    TempFolder m_root;
    mode_t m_umask = 0;
};

TEST_F(PrivateFolders, MadeFoldersAreTheUsersAloneAndExistingOnesKeepTheirModes) {
    const std::string shared = m_root.path() + "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0775), 0);
    ::chmod(shared.c_str(), 0775);
    // The data folder and its missing parents below the shared one.
    EXPECT_TRUE(storage::CreatePrivateFolders(shared + "/home/vistrel/"));
    EXPECT_EQ(ModeOf(shared), 0775);
    EXPECT_EQ(ModeOf(shared + "/home"), 0700);
    EXPECT_EQ(ModeOf(shared + "/home/vistrel"), 0700);
    // Again: nothing changes.
    EXPECT_TRUE(storage::CreatePrivateFolders(shared + "/home/vistrel/"));
    EXPECT_EQ(ModeOf(shared + "/home/vistrel"), 0700);
}

TEST_F(PrivateFolders, OneLevelOnlyWhereItsParentExistsAndNeverOverAFile) {
    // A save folder on a drive that is not mounted is not made on the disk underneath.
    EXPECT_FALSE(storage::CreatePrivateFolder(m_root.path() + "media/usb/gazou/"));
    EXPECT_EQ(ModeOf(m_root.path() + "media"), -1);
    WriteFileBytes(m_root.path() + "file", "x");
    EXPECT_FALSE(storage::CreatePrivateFolder(m_root.path() + "file"));
    EXPECT_FALSE(storage::CreatePrivateFolders(m_root.path() + "file/below"));
}

TEST_F(PrivateFolders, SaveFolderAndYearFolder) {
    struct Row {
        const char* name;
        int existingSaveFolderMode;  // 0: the save folder is made
        int saveFolderMode;
        int yearFolderMode;
    };
    for (const Row& row : {Row{"both made", 0, 0700, 0700},
                           Row{"a shared save folder stays shared below", 02770, 02770, 02770},
                           Row{"a save folder others may read", 0755, 0755, 0755}}) {
        SCOPED_TRACE(row.name);
        TempFolder root;
        const std::string save = root.path() + "gazou/";
        if (row.existingSaveFolderMode != 0) {
            ASSERT_EQ(::mkdir(save.c_str(), 0700), 0);
            ::chmod(save.c_str(), static_cast<mode_t>(row.existingSaveFolderMode));
        }
        storage::CreateSaveFolders(save, 2026);
        EXPECT_EQ(ModeOf(save), row.saveFolderMode);
        EXPECT_EQ(ModeOf(storage::YearFolder(save, 2026)), row.yearFolderMode);
    }
}

TEST_F(PrivateFolders, RestoredYearFolderIsPrivateBackupYearFolderFollowsTheUmask) {
    TempFolder save, backup, data;
    const std::string rel = "2024/0000123420240615103045.jpg";
    const auto job = [&](const std::string& dataFile) {
        storage::TransferJob j;
        j.saveFolder = save.path();
        j.backupFolder = backup.path().substr(0, backup.path().size() - 1);
        j.dataFolder = data.path();
        j.dateFilter = "2024";
        j.dataLines = [dataFile] { return std::vector<std::string>{dataFile}; };
        return j;
    };
    WriteFileBytes(save.path() + rel, "still");
    storage::TransferState state;
    storage::BackupWorker(job(rel), state);
    ASSERT_EQ(state.CopyCount, 1);
    EXPECT_EQ(ModeOf(backup.path() + "2024"), 0755);

    std::filesystem::remove_all(save.path() + "2024");
    const std::string dataFile = data.path() + "Vistrel_data.txt";
    WriteFileBytes(dataFile, "");
    storage::FileIndex index(dataFile, save.path());
    storage::TransferJob restore = job(rel);
    restore.dataLines = [] { return std::vector<std::string>{}; };
    restore.fileCapture = [&](const std::string& full) { return index.AppendCapture(full, 0); };
    state.Reset();
    storage::RestoreWorker(restore, state);
    ASSERT_EQ(state.CopyCount, 1);
    EXPECT_EQ(ModeOf(save.path() + "2024"), 0700);
}

}  // namespace
