// The search by date and the "All files" view of the reference categories.
#include "storage/file_index.h"

#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

#include "temp_folder.h"
#include "text_helpers.h"

namespace {

using storage::FileIndex;
using Lines = std::vector<std::string>;

using storage_test::JoinLines;

class FileIndexQueries : public testing::Test {
protected:
    std::string DataPath() const { return m_folder.path() + "Vistrel_data.txt"; }
    std::string SaveFolder() const { return m_folder.path() + "gazou/"; }

    TempFolder m_folder;
};

// One data file as a clinic's would look: several patients, days and years, recordings and stills, a
// temporary recording, legacy names, Windows line ends and lines that are not captures.
const Lines kDataLines = {
    "2024/0000123420240615103045.jpg",
    "2024/0000123421240615110000.wmv",  // the live recording of that day, still temporary
    "2024/0000999920240615090000.jpg", "2024/0000123420240615103045.wmv", "2024/0000123420240615103045.avi",
    "2024/0000055520240615103045.jpg",  // another patient, same second
    "2024/0000123420240616080000.jpg", "2023/0000123420230615080000.jpg",
    "2019/12345620190615120000.jpg",  // legacy six-digit ID
    "2024/0000123420240501080000.jpg", "2024/0000123420240615083000.jpg", "short",
};

struct DateQueryCase {
    const char* sentence;
    std::string text;
    Lines expected;
};

TEST_F(FileIndexQueries, DateQueryTable) {
    // Two lines end in CR LF, as a data file copied from the earlier installation does, and one line is
    // far too long to be a capture although it ends in a date of that day.
    std::string data = JoinLines(kDataLines);
    data += "2024/0000123420240615070000.jpg\r\n2024/0000123420240615070001.jpg\r\n";
    data += std::string(120, 'x') + "20240615060000.jpg\n";
    WriteFileBytes(DataPath(), data);
    const int lines = static_cast<int>(kDataLines.size()) + 3;

    const DateQueryCase cases[] = {
        {"one day across patients, oldest first, .avi < .jpg < .wmv at one second, the temporary recording "
         "last",
         "20240615",
         {"2024/0000123420240615070000.jpg", "2024/0000123420240615070001.jpg",
          "2024/0000123420240615083000.jpg", "2024/0000999920240615090000.jpg",
          "2024/0000123420240615103045.avi", "2024/0000055520240615103045.jpg",
          "2024/0000123420240615103045.jpg", "2024/0000123420240615103045.wmv",
          "2024/0000123421240615110000.wmv"}},
        {"a month",
         "202406",
         {"2024/0000123420240615070000.jpg", "2024/0000123420240615070001.jpg",
          "2024/0000123420240615083000.jpg", "2024/0000999920240615090000.jpg",
          "2024/0000123420240615103045.avi", "2024/0000055520240615103045.jpg",
          "2024/0000123420240615103045.jpg", "2024/0000123420240615103045.wmv",
          "2024/0000123420240616080000.jpg", "2024/0000123421240615110000.wmv"}},
        {"615 is the 15th of June of every year, legacy names included",
         "615",
         {"2019/12345620190615120000.jpg", "2023/0000123420230615080000.jpg",
          "2024/0000123420240615070000.jpg", "2024/0000123420240615070001.jpg",
          "2024/0000123420240615083000.jpg", "2024/0000999920240615090000.jpg",
          "2024/0000123420240615103045.avi", "2024/0000055520240615103045.jpg",
          "2024/0000123420240615103045.jpg", "2024/0000123420240615103045.wmv",
          "2024/0000123421240615110000.wmv"}},
        {"a year", "2023", {"2023/0000123420230615080000.jpg"}},
        {"an impossible date matches nothing", "20241340", {}},
        {"a text longer than a date matches nothing", "202406151", {}},
    };
    for (const DateQueryCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        FileIndex index(DataPath(), SaveFolder());
        index.QueryId(1234, true);
        index.SetListTop(3);
        const storage::QueryResult before = index.Snapshot();
        const storage::DateQueryResult found = index.DateQuery(c.text);
        const storage::QueryResult after = index.Snapshot();
        EXPECT_EQ(after.idFileList, c.expected);
        EXPECT_EQ(found.fileTotal, lines);
        EXPECT_EQ(after.fileTotal, lines);
        EXPECT_EQ(found.dateMatchCount, static_cast<int>(c.expected.size()));
        EXPECT_EQ(after.listTop, 0);
        // The search by date does not touch the ID count, the panes or the single view.
        EXPECT_EQ(after.idMatchCount, before.idMatchCount);
        EXPECT_EQ(after.fourStillList, before.fourStillList);
        EXPECT_EQ(after.selectedCapture, before.selectedCapture);
    }
}

TEST_F(FileIndexQueries, DateQueryKeepsEveryCopyOfALine) {
    WriteFileBytes(DataPath(),
                   JoinLines({"2024/0000123420240615103045.jpg", "2024/0000123420240615103045.jpg"}));
    FileIndex index(DataPath(), SaveFolder());
    EXPECT_EQ(index.DateQuery("20240615").dateMatchCount, 2);
    EXPECT_EQ(index.Snapshot().idFileList.size(), 2u);
}

// 12,000 captures of one day: the list holds the first 10,000 read, and reading stops there. The later
// lines carry earlier times, so a search that read them all and cut the sorted list would differ.
TEST_F(FileIndexQueries, DateQueryStopsReadingAtTenThousandMatches) {
    constexpr int kMatching = 12000;
    Lines lines;
    auto capture = [](int i) {
        const int second = 86399 - i;
        char line[64];
        std::snprintf(line, sizeof line, "2024/0000123420240615%02d%02d%02d.jpg", second / 3600,
                      second / 60 % 60, second % 60);
        return std::string(line);
    };
    for (int i = 0; i < kMatching; ++i) {
        lines.push_back(capture(i));
        if ((i + 1) % 1000 == 0) lines.push_back("2024/0000123420240101000000.jpg");  // another day
    }
    WriteFileBytes(DataPath(), JoinLines(lines));
    FileIndex index(DataPath(), SaveFolder());
    const storage::DateQueryResult found = index.DateQuery("20240615");
    const storage::QueryResult result = index.Snapshot();
    EXPECT_EQ(found.dateMatchCount, storage::kIdFileListSize);
    // Ten thousand matches and the nine lines of another day read before the last of them.
    EXPECT_EQ(found.fileTotal, storage::kIdFileListSize + 9);
    EXPECT_EQ(result.fileTotal, found.fileTotal);
    ASSERT_EQ(result.idFileList.size(), static_cast<std::size_t>(storage::kIdFileListSize));
    EXPECT_EQ(result.idFileList.front(), capture(storage::kIdFileListSize - 1));
    EXPECT_EQ(result.idFileList.back(), capture(0));
    EXPECT_EQ(index.Entry(storage::kIdFileListSize), "");
}

TEST_F(FileIndexQueries, MissingDataFileListsNothing) {
    FileIndex index(m_folder.path() + "absent/Vistrel_data.txt", SaveFolder());
    const storage::DateQueryResult found = index.DateQuery("20240615");
    EXPECT_EQ(found.fileTotal, 0);
    EXPECT_EQ(found.dateMatchCount, 0);
    EXPECT_TRUE(index.Snapshot().idFileList.empty());
}

TEST_F(FileIndexQueries, ReferenceQueryListsAllCategoriesByNameWithoutDuplicates) {
    WriteFileBytes(DataPath(), JoinLines({
                                   "2024/9300000020240615103045.jpg",
                                   "2024/0000123420240615103045.jpg",  // a patient's capture
                                   "2024/9000000020240101000000.jpg",
                                   "2023/9100000020230101000000.jpg",  // an older year, a later category
                                   "2024/9300000020240615103045.jpg",  // copied into category 3 twice
                                   "2019/91234520190101120000.jpg",    // legacy: sorts as 00912345
                                   "2024/9000000020231231235959.wmv",
                               }) + "2024/9900000020240615103045.jpg\r\n");
    FileIndex index(DataPath(), SaveFolder());
    index.SetListTop(4);
    index.ReferenceQuery();
    const storage::QueryResult result = index.Snapshot();
    EXPECT_EQ(result.idFileList, (Lines{
                                     "2019/91234520190101120000.jpg",
                                     "2024/9000000020231231235959.wmv",
                                     "2024/9000000020240101000000.jpg",
                                     "2023/9100000020230101000000.jpg",
                                     "2024/9300000020240615103045.jpg",
                                     "2024/9900000020240615103045.jpg",
                                 }));
    EXPECT_EQ(result.fileTotal, 8);
    EXPECT_EQ(result.idMatchCount, 7);  // counted before the duplicate went
    EXPECT_EQ(result.listTop, 0);
}

}  // namespace
