#include "storage/shutdown_cleanup.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "storage/desktop.h"
#include "storage/file_index.h"
#include "temp_folder.h"

namespace {

class RecordingDesktop : public storage::Desktop {
public:
    std::vector<std::string> trashed;
    std::vector<std::string> messages;
    std::string refuse;  // a path the trash will not take (the file is open elsewhere)

    bool MoveToTrash(const std::string& path) override {
        if (path == refuse) return false;
        trashed.push_back(path);
        return true;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

// Closing after a recording was stopped still removes it: it is listed as a temporary recording.
TEST(DiscardTemporaryRecordings, TrashesListedRecordingsAndReportsMissingOnes) {
    TempFolder folder;
    const std::string save = folder.path() + "gazou/";
    WriteFileBytes(save + "2024/0000123421240615103045.wmv", "x");
    WriteFileBytes(save + "2024/0000555521240615110000.wmv", "x");
    WriteFileBytes(save + "2024/0000123420240615103045.jpg", "x");
    WriteFileBytes(folder.path() + "Vistrel_data.txt",
                   "2024/0000123421240615103045.wmv\n"
                   "2024/0000123420240615103045.jpg\n"
                   "2024/0000777721240615120000.wmv\n"  // listed, but already gone from the disk
                   "short1\n"
                   "2024/0000555521240615110000.wmv\r\n");
    storage::FileIndex index(folder.path() + "Vistrel_data.txt", save);
    RecordingDesktop desktop;
    desktop.refuse = save + "2024/0000555521240615110000.wmv";

    EXPECT_EQ(storage::DiscardTemporaryRecordings(index, desktop), 1);
    EXPECT_EQ(desktop.trashed, std::vector<std::string>{save + "2024/0000123421240615103045.wmv"});
    EXPECT_EQ(desktop.messages,
              (std::vector<std::string>{"? at del21xx_datafile",
                                        save + "2024/0000555521240615110000.wmv can't be deleted."}));
}

// A data-file line holding a NUL byte ("2026\0abcd…wmv") reads as the year folder to the file system:
// the clean-up must never send a folder, a link or anything but a recording's own file to the trash.
TEST(DiscardTemporaryRecordings, ActsOnlyOnPlainFilesWithCaptureNames) {
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string save = folder.path() + "gazou/";
    WriteFileBytes(save + "2026/0000123420260615103045.jpg", "a year of captures");
    WriteFileBytes(save + "2026/0000123421260615103045.wmv", "x");
    fs::create_directories(save + "2026/0000123421260615103046.wmv");
    WriteFileBytes(folder.path() + "elsewhere.wmv", "x");
    fs::create_symlink(folder.path() + "elsewhere.wmv", save + "2026/0000123421260615103047.wmv");
    WriteFileBytes(folder.path() + "Vistrel_data.txt",
                   ReadFileBytes(TestDataPath("storage_data_nul_byte_names_year_folder.txt")));
    storage::FileIndex index(folder.path() + "Vistrel_data.txt", save);
    RecordingDesktop desktop;

    EXPECT_EQ(storage::DiscardTemporaryRecordings(index, desktop), 1);
    EXPECT_EQ(desktop.trashed, std::vector<std::string>{save + "2026/0000123421260615103045.wmv"});
    EXPECT_EQ(desktop.messages, std::vector<std::string>(2, "? at del21xx_datafile"));
}

}  // namespace
