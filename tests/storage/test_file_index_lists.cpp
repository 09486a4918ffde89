// The list edits after a delete or a recording's change of ID, and the plain append of a new file.
#include "storage/file_index.h"

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "temp_folder.h"
#include "text_helpers.h"

namespace {

using storage::FileIndex;
using Lines = std::vector<std::string>;
using FourStills = std::array<std::string, 5>;

using storage_test::JoinLines;

// Patient 1234's captures newest first, as the query lists them; a legacy still last.
const Lines kList = {
    "2024/0000123420240615110000.jpg",  // 0
    "2024/0000123420240615103045.wmv",  // 1
    "2024/0000123420240615103045.jpg",  // 2
    "2024/0000123420240615100000.jpg",  // 3
    "2023/00123420230101080000.jpg",    // 4
};

class FileIndexLists : public testing::Test {
protected:
    // Six lines go into the data file: the five of kList and one of patient 9999. The total of 6
    // and the ID count of 5 asserted after a query come from here.
    void SetUp() override {
        Lines data = kList;
        data.push_back("2024/0000999920240615090000.jpg");  // another patient
        WriteFileBytes(DataPath(), JoinLines(data));
    }
    std::string DataPath() const { return m_folder.path() + "Vistrel_data.txt"; }
    std::string SaveFolder() const { return m_folder.path() + "gazou/"; }
    // The drop, rename and append calls take full paths, while the lists and panes hold paths
    // relative to the save folder.
    std::string Full(const std::string& relative) const { return SaveFolder() + relative; }

    // googletest builds a new fixture for each test, so no test sees the data file another one
    // wrote.
    TempFolder m_folder;
};

struct DropCase {
    const char* sentence;
    int listTop;
    std::string deleted;  // relative path
    bool listed;
    Lines list;
    int listTopAfter;
    // The query fills four panes with the first stills and skips the recording at index 1, giving
    // kList[0], kList[2], kList[3] and kList[4]. A drop blanks the pane that showed the file and
    // moves nothing up; the fifth slot stays empty.
    FourStills fourStills;
    // Starts at 5 and falls to 4 only if the deleted name carries 00001234; the legacy 001234 and
    // patient 9999 leave it at 5.
    int idMatchCount;
};

TEST_F(FileIndexLists, DropFromListsTable) {
    // The top index falls only when the entry at the top itself goes and the index is above 0: 2
    // becomes 1, 4 becomes 3, 0 stays. When index 1 goes while the top is 3, it stays 3 and now
    // points at kList[4] instead of kList[3].
    const DropCase cases[] = {
        {"the entry at the top of the thumbnails: the list scrolls up by one",
         2,
         kList[2],
         true,
         {kList[0], kList[1], kList[3], kList[4]},
         1,
         {kList[0], "", kList[3], kList[4], ""},
         4},
        {"the top entry of the list at the top stays at 0",
         0,
         kList[0],
         true,
         {kList[1], kList[2], kList[3], kList[4]},
         0,
         {"", kList[2], kList[3], kList[4], ""},
         4},
        {"an entry below the top: the list closes up, the top stays",
         1,
         kList[3],
         true,
         {kList[0], kList[1], kList[2], kList[4]},
         1,
         {kList[0], kList[2], "", kList[4], ""},
         4},
        {"an entry above the top: the top index stays",
         3,
         kList[1],
         true,
         {kList[0], kList[2], kList[3], kList[4]},
         3,
         {kList[0], kList[2], kList[3], kList[4], ""},
         4},
        {"a legacy still is found by its own relative path; its name does not carry the eight-digit ID",
         4,
         kList[4],
         true,
         {kList[0], kList[1], kList[2], kList[3]},
         3,
         {kList[0], kList[2], kList[3], "", ""},
         5},
        {"another patient's capture, listed by a date search only: not found, only the total drops",
         2,
         "2024/0000999920240615090000.jpg",
         false,
         kList,
         2,
         {kList[0], kList[2], kList[3], kList[4], ""},
         5},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        // Each row reads the same data file anew. The checks after the query would fail from the
        // second row on if a drop also took the line out of the file.
        FileIndex index(DataPath(), SaveFolder());
        index.QueryId(1234, true);
        ASSERT_EQ(index.Snapshot().idFileList, kList);
        ASSERT_EQ(index.Snapshot().fileTotal, 6);
        ASSERT_EQ(index.Snapshot().idMatchCount, 5);
        index.SetListTop(c.listTop);
        EXPECT_EQ(index.DropFromLists(Full(c.deleted), 1234), c.listed);
        const storage::QueryResult result = index.Snapshot();
        EXPECT_EQ(result.idFileList, c.list);
        EXPECT_EQ(result.listTop, c.listTopAfter);
        EXPECT_EQ(result.fourStillList, c.fourStills);
        EXPECT_EQ(result.idMatchCount, c.idMatchCount);
        // The total covers all patients, so it goes from 6 to 5 even in the last row, where the
        // call returns false.
        EXPECT_EQ(result.fileTotal, 5);
    }
}

// List and panes are set by hand, with no query before. The list loses its entry at index 0 and
// keeps the copy at index 2, while panes 0 and 2 both go blank; panes 1 and 3 keep kList[0].
TEST_F(FileIndexLists, DropFromListsRemovesOnlyTheFirstCopyAndEmptiesEveryPane) {
    FileIndex index(DataPath(), SaveFolder());
    index.SetIdFileList({kList[2], kList[0], kList[2]});
    for (int pane = 0; pane < 4; ++pane) index.SetFourStill(pane, pane % 2 == 0 ? kList[2] : kList[0]);
    EXPECT_TRUE(index.DropFromLists(Full(kList[2]), 1234));
    const storage::QueryResult result = index.Snapshot();
    EXPECT_EQ(result.idFileList, (Lines{kList[0], kList[2]}));
    EXPECT_EQ(result.fourStillList, (FourStills{"", kList[0], "", kList[0], ""}));
    // No query has counted anything yet: the counters stay at 0 rather than show -1.
    EXPECT_EQ(result.fileTotal, 0);
    EXPECT_EQ(result.idMatchCount, 0);
}

// The recording passes from ID 00001234 to 00005678 with its time unchanged. The new path takes
// over index 1 without moving, the copy at index 2 keeps the old path, and panes 0 and 2 both
// change.
TEST_F(FileIndexLists, RenameInListsMovesTheFirstListEntryAndEveryPane) {
    const std::string moved = "2024/0000567820240615103045.wmv";
    FileIndex index(DataPath(), SaveFolder());
    index.SetIdFileList({kList[0], kList[1], kList[1]});
    index.SetFourStill(0, kList[1]);
    index.SetFourStill(2, kList[1]);
    index.SetFourStill(3, kList[0]);
    index.RenameInLists(Full(kList[1]), Full(moved));
    const storage::QueryResult result = index.Snapshot();
    EXPECT_EQ(result.idFileList, (Lines{kList[0], moved, kList[1]}));
    EXPECT_EQ(result.fourStillList, (FourStills{moved, "", moved, kList[0], ""}));
}

// The data file grows from six lines to eight, yet the list and the total from the earlier query
// stay as they were. The still is never created on disk: the append works from the path alone.
TEST_F(FileIndexLists, AppendToIndexWritesEveryCallAndQueriesNothing) {
    FileIndex index(DataPath(), SaveFolder());
    index.QueryId(1234, true);
    const storage::QueryResult before = index.Snapshot();
    const std::string still = Full("2024/0000567820240615103045.jpg");
    EXPECT_TRUE(index.AppendToIndex(still));
    EXPECT_TRUE(index.AppendToIndex(still));  // the same file overwritten: a second line, as asked
    Lines expected = kList;
    expected.push_back("2024/0000999920240615090000.jpg");
    expected.push_back("2024/0000567820240615103045.jpg");
    expected.push_back("2024/0000567820240615103045.jpg");
    EXPECT_EQ(ReadFileBytes(DataPath()), JoinLines(expected));
    const storage::QueryResult after = index.Snapshot();
    EXPECT_EQ(after.idFileList, before.idFileList);
    EXPECT_EQ(after.fileTotal, before.fileTotal);
    EXPECT_TRUE(index.DataFileSaved());
    // A plain append does not count as the last capture filed: the next capture of the same path is filed.
    EXPECT_TRUE(index.AppendCapture(still, 5678));
}

// The file is on disk: it is listed even though the data file cannot take its line, and the failed write
// is told, so the caller can say so.
TEST_F(FileIndexLists, AppendToIndexOnAnUnwritableDataFileListsInMemory) {
    // The parent folder does not exist, so the data file cannot be opened for writing; the append
    // must not create that folder either.
    FileIndex index(m_folder.path() + "absent/Vistrel_data.txt", SaveFolder());
    EXPECT_FALSE(index.AppendToIndex(Full("2024/0000567820240615103045.jpg")));
    EXPECT_FALSE(index.DataFileSaved());
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() + "absent"));
    EXPECT_FALSE(index.AppendToIndex(Full("2024/9300000020240615103045.jpg")));
    // Every search reads the listing held in memory.
    index.QueryId(5678, false);
    EXPECT_EQ(index.Snapshot().idFileList, (Lines{"2024/0000567820240615103045.jpg"}));
    EXPECT_EQ(index.DateQuery("20240615").dateMatchCount, 2);
    index.ReferenceQuery();
    // The reference view replaces the date search's list and leaves out 00005678, which is a
    // patient's ID.
    EXPECT_EQ(index.Snapshot().idFileList, (Lines{"2024/9300000020240615103045.jpg"}));
}

}  // namespace
