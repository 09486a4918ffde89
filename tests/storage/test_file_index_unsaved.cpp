// The data file cannot be written (a full disk, a read-only folder): the old file stays as it was and the
// library keeps working from the listing held in memory.
#include "storage/file_index.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "temp_folder.h"

#include "text_helpers.h"

namespace {

using storage::FileIndex;
using storage_test::Lines;
using storage_test::SortedLines;

std::string CaptureLine(int i) {
    char line[64];
    std::snprintf(line, sizeof line, "2024/00001234202406%08d.jpg", i);
    return line;
}

// A small file system of its own mounted on a folder, to be filled to the last byte as a clinic's drive
// is by recordings. Mounting needs root; mounted() tells whether it worked.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& folder, const std::string& size) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }

    // Writes a filler file until the file system refuses another byte.
    void Fill() {
        const int fd = ::open((m_folder + "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
    }
    void Free() { std::filesystem::remove(m_folder + "filler"); }

private:
    std::string m_folder;
    bool m_mounted = false;
};

class UnsavedIndex : public testing::Test {
protected:
    std::string DataFolder() const { return m_folder.path() + "data/"; }
    std::string DataPath() const { return DataFolder() + "Vistrel_data.txt"; }
    std::string SaveFolder() const { return m_folder.path() + "gazou/"; }

    TempFolder m_folder;
};

// 3,000 captures on disk, a data file from the last run and a data drive without a free byte: the
// rebuild must neither empty the old file nor lose a capture from the library.
TEST_F(UnsavedIndex, FullDiskAtStartUpKeepsTheOldFileAndListsEveryCaptureFromMemory) {
    constexpr int kCaptures = 3000;
    SmallFileSystem disk(DataFolder(), "256k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    Lines expected;
    for (int i = 0; i < kCaptures; ++i) {
        expected.push_back(CaptureLine(i));
        WriteFileBytes(SaveFolder() + expected.back(), "");
    }
    std::sort(expected.begin(), expected.end());
    std::string old;
    for (int i = 0; i < 10; ++i) old += CaptureLine(i) + "\n";
    WriteFileBytes(DataPath(), old);
    disk.Fill();

    FileIndex index(DataPath(), SaveFolder());
    const storage::RebuildOutcome outcome = index.RebuildIndex();
    EXPECT_EQ(outcome.captures, kCaptures);
    EXPECT_FALSE(outcome.saved);
    EXPECT_FALSE(index.DataFileSaved());
    EXPECT_EQ(ReadFileBytes(DataPath()), old);
    EXPECT_FALSE(std::filesystem::exists(DataPath() + ".tmp"));
    EXPECT_EQ(index.Snapshot().fileTotal, kCaptures);

    index.QueryId(1234, true);
    storage::QueryResult result = index.Snapshot();
    EXPECT_EQ(result.fileTotal, kCaptures);
    EXPECT_EQ(result.idFileList.size(), static_cast<std::size_t>(kCaptures));
    EXPECT_EQ(result.selectedCapture, expected.back());

    // A still taken while the disk is full is listed all the same; the data file is not touched.
    EXPECT_TRUE(index.AppendCapture(SaveFolder() + CaptureLine(kCaptures), 1234));
    EXPECT_FALSE(index.DataFileSaved());
    EXPECT_EQ(ReadFileBytes(DataPath()), old);
    EXPECT_EQ(index.Snapshot().idFileList.size(), static_cast<std::size_t>(kCaptures + 1));

    // Once there is room again, the next change writes the whole listing.
    disk.Free();
    EXPECT_TRUE(index.AppendCapture(SaveFolder() + CaptureLine(kCaptures + 1), 1234));
    EXPECT_TRUE(index.DataFileSaved());
    expected.push_back(CaptureLine(kCaptures));
    expected.push_back(CaptureLine(kCaptures + 1));
    EXPECT_EQ(SortedLines(ReadFileBytes(DataPath())), expected);
}

// An append that meets a full disk leaves no half line behind and keeps the capture listed.
TEST_F(UnsavedIndex, AppendOnAFullDiskLeavesTheFileWholeAndListsTheCapture) {
    SmallFileSystem disk(DataFolder(), "64k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    // 4,080 bytes: the last page has room for half a line only.
    std::string old;
    for (int i = 0; i < 127; ++i) old += CaptureLine(i) + "\n";
    for (int i = 0; i < 8; ++i) old += "x\n";
    WriteFileBytes(DataPath(), old);
    disk.Fill();
    FileIndex index(DataPath(), SaveFolder());
    EXPECT_TRUE(index.AppendCapture(SaveFolder() + CaptureLine(500), 1234));
    EXPECT_FALSE(index.DataFileSaved());
    EXPECT_EQ(ReadFileBytes(DataPath()), old);
    const storage::QueryResult result = index.Snapshot();
    EXPECT_EQ(result.idFileList.size(), 128u);
    EXPECT_EQ(result.selectedCapture, CaptureLine(500));
}

struct UnwritableCase {
    const char* name;
    bool needsNonRoot;  // root writes into read-only folders
    std::function<void(const std::string& dataFolder, const std::string& dataPath)> makeUnwritable;
};

class UnwritableDataFolder : public UnsavedIndex, public testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableDataFolder, RebuildKeepsTheOldFileAndEveryOperationWorksFromMemory) {
    if (GetParam().needsNonRoot && ::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const std::string still = "2024/0000123420240615103045.jpg";
    const std::string recording = "2024/0000123421240615103045.wmv";
    WriteFileBytes(SaveFolder() + still, "x");
    WriteFileBytes(SaveFolder() + recording, "x");
    const std::string old = "2023/0000555520230101000000.jpg\n";
    WriteFileBytes(DataPath(), old);
    GetParam().makeUnwritable(DataFolder(), DataPath());

    FileIndex index(DataPath(), SaveFolder());
    const storage::RebuildOutcome outcome = index.RebuildIndex();
    EXPECT_EQ(outcome.captures, 2);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(ReadFileBytes(DataPath()), old);

    index.QueryId(1234, true);
    EXPECT_EQ(index.Snapshot().idFileList, (Lines{recording, still}));
    EXPECT_EQ(index.TemporaryRecordingLines(), Lines{recording});
    index.QueryId(5555, false);
    EXPECT_TRUE(index.Snapshot().idFileList.empty());

    index.RemoveCaptureLine(SaveFolder() + recording);
    index.QueryId(1234, true);
    EXPECT_EQ(index.Snapshot().idFileList, Lines{still});
    EXPECT_EQ(index.DataLines(), Lines{still});
    EXPECT_FALSE(index.DataFileSaved());
    EXPECT_EQ(ReadFileBytes(DataPath()), old);
    ::chmod(DataFolder().c_str(), 0755);  // lets the temporary folder be removed
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnwritableDataFolder,
    testing::Values(UnwritableCase{"temporary_name_taken_by_a_folder", false,
                                   [](const std::string&, const std::string& dataPath) {
                                       std::filesystem::create_directory(dataPath + ".tmp");
                                   }},
                    UnwritableCase{"read_only_data_folder", true,
                                   [](const std::string& dataFolder, const std::string&) {
                                       ::chmod(dataFolder.c_str(), 0555);
                                   }}),
    [](const testing::TestParamInfo<UnwritableCase>& row) { return std::string(row.param.name); });

}  // namespace
