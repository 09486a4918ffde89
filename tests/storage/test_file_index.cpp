/*
 * Checks the index that keeps relative capture paths, one per line, in a text data file and
 * answers queries by ID. A rebuild fills the file from the save folder and an append adds one
 * line; a query turns the lines into a list, counters, stills and a selection, which Snapshot
 * hands out together. Most tests prepare the data file, act through the index and compare the
 * snapshot or the bytes on disk. A missing data file reads as empty, and an unwritable one leaves
 * the listing in memory. The last tests append from several threads while others read.
 */
#include "storage/file_index.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "storage/capture_names.h"
#include "temp_folder.h"
#include "text_helpers.h"

namespace {

using storage::FileIndex;
using Lines = std::vector<std::string>;

// Removes the LF but keeps a CR, so a wrong line end in the data file shows up in a comparison. A
// last line without a line end still counts.
Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

using storage_test::JoinLines;

// Used where the order of lines is not fixed, as after a folder scan or appends from several
// threads. The argument is a copy, so the caller's list keeps its order.
Lines Sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

class FileIndexTest : public testing::Test {
protected:
    std::string DataPath() const { return m_folder.path() + "Vistrel_data.txt"; }
    std::string SaveFolder() const { return m_folder.path() + "gazou/"; }
    void WriteData(const Lines& lines) { WriteFileBytes(DataPath(), JoinLines(lines)); }
    void Touch(const std::string& relative) { WriteFileBytes(SaveFolder() + relative, "x"); }

    // Must stay declared before the index: members are initialised in this order, and the index
    // gets its paths from functions that read this folder.
    TempFolder m_folder;
    // Built before a test writes its data file, so these tests also rely on the file being read
    // when a query runs and not at construction.
    FileIndex m_index{DataPath(), SaveFolder()};
};

TEST_F(FileIndexTest, RebuildListsCapturesByFolderSuffixAndName) {
    WriteData({"stale/line.jpg", "another stale line"});  // the rebuild starts from an empty file
    Touch("2024/0000123420240615103045.jpg");
    Touch("2024/0000123421240615103045.wmv");
    Touch("2023/12345620230101080000.jpg");    // legacy six-digit name
    Touch("2022/0000000120220101000000.JPG");  // upper-case extensions from older software
    Touch("2022/0000000120220101000001.AVI");
    Touch("2022/0000000120220101000002.WMV");
    Touch("2024/photo.jpg.bak");                   // the extension may stand anywhere in the name
    Touch("2022/notes.txt");                       // other types are not captures
    Touch("2022/0000000120220101000003.mp4");      // exported clips are not listed
    Touch("2022/0000000120220101000004.Jpg");      // mixed case is not one of the listed forms
    Touch("0000123420240615103045.jpg");           // lying directly in the save folder
    Touch("2024/sub/0000123420240101000000.jpg");  // a deeper folder
    std::filesystem::create_directories(SaveFolder() + "2021/empty.jpg");  // a folder named like a capture

    // The folder called empty.jpg is not counted, since a matching name is not enough without a
    // file behind it. The total is available from the snapshot without a query.
    EXPECT_EQ(m_index.RebuildIndex().captures, 9);
    EXPECT_EQ(m_index.Snapshot().fileTotal, 9);
    // A line is the last four characters of the folder's path, a slash and the file name. For a
    // year folder that is the year, but a file directly in gazou gives azou/ and one in 2024/sub
    // gives /sub/. The lines are sorted because a folder scan has no fixed order.
    EXPECT_EQ(
        Sorted(SplitLines(ReadFileBytes(DataPath()))),
        Sorted({"2024/0000123420240615103045.jpg", "2024/0000123421240615103045.wmv",
                "2023/12345620230101080000.jpg", "2022/0000000120220101000000.JPG",
                "2022/0000000120220101000001.AVI", "2022/0000000120220101000002.WMV", "2024/photo.jpg.bak",
                "azou/0000123420240615103045.jpg", "/sub/0000123420240101000000.jpg"}));
}

TEST_F(FileIndexTest, RebuildSurvivesALinkPointingUpTheTree) {
    Touch("2024/0000123420240615103045.jpg");
    // The link leads from 2024 back to the save folder, so following it would list the same still
    // again through a longer path. A link to a file is different: it is listed under its own name,
    // which makes two captures.
    std::filesystem::create_directory_symlink(SaveFolder(), SaveFolder() + "2024/loop");
    std::filesystem::create_symlink(SaveFolder() + "2024/0000123420240615103045.jpg",
                                    SaveFolder() + "2024/0000123420240615103046.jpg");
    EXPECT_EQ(m_index.RebuildIndex().captures, 2);
    EXPECT_EQ(Sorted(SplitLines(ReadFileBytes(DataPath()))),
              Sorted({"2024/0000123420240615103045.jpg", "2024/0000123420240615103046.jpg"}));
}

TEST_F(FileIndexTest, RebuildOfAMissingSaveFolderWritesAnEmptyFile) {
    WriteData({"2024/0000123420240615103045.jpg"});
    // Shares the data file with the fixture but has a save folder that does not exist. The old
    // line must go all the same, leaving a file of zero bytes.
    FileIndex index(DataPath(), m_folder.path() + "absent/");
    EXPECT_EQ(index.RebuildIndex().captures, 0);
    EXPECT_EQ(ReadFileBytes(DataPath()), "");
}

TEST_F(FileIndexTest, QueryMatchesCurrentAndLegacyNamesNewestFirst) {
    WriteData({"2023/00123420230101080000.jpg", "2024/0000123420240615103045.jpg",
               "2024/0000999920240615103045.jpg"});
    // The legacy line holds the ID as six digits, 001234, and the current one as eight, 00001234;
    // both match 1234. The total counts the line of ID 9999 too, so it is 3 against 2 matches. The
    // second argument asks for the selection to be set, here to the newest match.
    m_index.QueryId(1234, true);
    const storage::QueryResult result = m_index.Snapshot();
    EXPECT_EQ(result.idFileList, (Lines{"2024/0000123420240615103045.jpg", "2023/00123420230101080000.jpg"}));
    EXPECT_EQ(result.fileTotal, 3);
    EXPECT_EQ(result.idMatchCount, 2);
    EXPECT_EQ(result.selectedCapture, "2024/0000123420240615103045.jpg");
}

TEST_F(FileIndexTest, SevenDigitIdNeverMatchesALegacyLine) {
    WriteData({"2023/12345620230101080000.jpg", "2023/12345672023010108000.jpg",
               "2024/0123456720240615103045.jpg"});
    // The second line has the digits 1234567 after its folder, but at 29 characters it is a legacy
    // line, whose ID is the first six. A seven-digit ID can therefore match just the eight-digit
    // field 01234567.
    m_index.QueryId(1234567, false);
    EXPECT_EQ(m_index.Snapshot().idFileList, (Lines{"2024/0123456720240615103045.jpg"}));
    m_index.QueryId(123456, false);  // both legacy lines start with the six digits 123456
    EXPECT_EQ(m_index.Snapshot().idFileList,
              (Lines{"2023/12345672023010108000.jpg", "2023/12345620230101080000.jpg"}));
}

TEST_F(FileIndexTest, IdsOutsideTheNameFieldMatchNothing) {
    WriteData({"2024/0000123420240615103045.jpg", "2024/-000123420240615103045.jpg"});
    // Padded to eight characters, -1234 would be -0001234, exactly the text in the second line, so
    // comparing text alone would find it. 123456789 has nine digits and does not fit the field.
    for (int id : {-1234, 123456789}) {
        m_index.QueryId(id, false);
        EXPECT_TRUE(m_index.Snapshot().idFileList.empty()) << id;
    }
}

TEST_F(FileIndexTest, SameSecondSortsRecordingThenStillThenAviAndTemporaryFirst) {
    WriteData({"2024/0000123420240615103045.avi", "2024/0000123420240615103045.jpg",
               "2024/0000123420240615103045.wmv", "2024/0000123421240615090000.wmv",
               "2025/0000123420250101000000.jpg"});
    m_index.QueryId(1234, true);
    const storage::QueryResult result = m_index.Snapshot();
    // The temporary recording carries the year 2124 and so stands before the capture of 2025,
    // although its folder is 2024; sorting by the whole path would put 2025 first. Within the same
    // second the extensions decide in descending order: wmv, jpg, avi.
    EXPECT_EQ(result.idFileList, (Lines{"2024/0000123421240615090000.wmv", "2025/0000123420250101000000.jpg",
                                        "2024/0000123420240615103045.wmv", "2024/0000123420240615103045.jpg",
                                        "2024/0000123420240615103045.avi"}));
    EXPECT_EQ(result.selectedCapture, "2024/0000123421240615090000.wmv");
}

TEST_F(FileIndexTest, FourStillListSkipsRecordingsAndPadsWithEmptyEntries) {
    WriteData({"2024/0000123420240101000001.jpg", "2024/0000123420240101000002.wmv",
               "2024/0000123420240101000003.jpg", "2024/0000123420240101000004.avi",
               "2024/0000123420240101000005.jpg"});
    m_index.QueryId(1234, true);
    const storage::QueryResult result = m_index.Snapshot();
    // Seconds 5, 3 and 1 are stills and keep their newest-first order, while the recordings at 4
    // and 2 leave no gap. The array has five entries, and those without a still are empty strings.
    EXPECT_EQ(result.fourStillList, (std::array<std::string, 5>{"2024/0000123420240101000005.jpg",
                                                                "2024/0000123420240101000003.jpg",
                                                                "2024/0000123420240101000001.jpg", "", ""}));
    EXPECT_EQ(result.selectedCapture, "2024/0000123420240101000005.jpg");
}

TEST_F(FileIndexTest, QueryWithoutRefreshLeavesFourStillsAndSelectionAlone) {
    WriteData({"2024/0000123420240101000001.jpg", "2024/0000555520240101000001.jpg"});
    m_index.QueryId(1234, true);
    // Gives the list position a value other than 0, so that the check below can show the query
    // resetting it. The reset happens even when the stills and the selection are left alone.
    m_index.SetListTop(7);
    m_index.QueryId(5555, false);
    const storage::QueryResult result = m_index.Snapshot();
    EXPECT_EQ(result.idFileList, (Lines{"2024/0000555520240101000001.jpg"}));
    EXPECT_EQ(result.fourStillList[0], "2024/0000123420240101000001.jpg");
    EXPECT_EQ(result.selectedCapture, "2024/0000123420240101000001.jpg");
    EXPECT_EQ(result.listTop, 0);
}

TEST_F(FileIndexTest, MissingDataFileReadsAsEmpty) {
    // No data file has been written at this point. The query must neither fail nor leave anything
    // selected.
    m_index.QueryId(1234, true);
    const storage::QueryResult result = m_index.Snapshot();
    EXPECT_TRUE(result.idFileList.empty());
    EXPECT_EQ(result.fileTotal, 0);
    EXPECT_EQ(result.selectedCapture, "");
}

// CR LF line ends, empty lines, a line shorter than the year folder, a line too short for a six-digit ID,
// an over-long line that starts like a capture of the ID, binary junk and a last line without a line end:
// every line counts, only the well-formed captures match.
TEST(FileIndexFixture, GarbageLinesCountButNeverMatch) {
    TempFolder folder;
    const std::string dataPath = folder.path() + "Vistrel_data.txt";
    // Works on a copy of the test data, so the index cannot change the shared file.
    WriteFileBytes(dataPath, ReadFileBytes(TestDataPath("storage_data_crlf_garbage_lines.txt")));
    FileIndex index(dataPath, folder.path() + "gazou/");
    index.QueryId(1234, true);
    storage::QueryResult result = index.Snapshot();
    EXPECT_EQ(result.idFileList,
              (Lines{"2024/0000123420240615103046.wmv", "2024/0000123420240615103045.jpg"}));
    EXPECT_EQ(result.fileTotal, 10);
    EXPECT_EQ(result.idMatchCount, 2);
    index.QueryId(9999, true);
    EXPECT_EQ(index.Snapshot().idFileList, (Lines{"2024/0000999920240615103046.jpg"}));
    index.QueryId(123456, true);
    EXPECT_EQ(index.Snapshot().idFileList, (Lines{"2023/12345620230101080000.jpg"}));
    // An ID field that cannot be read must not pass for the number 0.
    index.QueryId(0, true);
    EXPECT_TRUE(index.Snapshot().idFileList.empty());
}

TEST_F(FileIndexTest, VeryLongLineDoesNotHideTheLinesAfterIt) {
    // The first line is over three million characters long and begins like a capture of ID 1234.
    // It must count as one line and match nothing; read in pieces of a fixed size it would raise
    // the total above 2 or hide the still behind it.
    WriteFileBytes(DataPath(),
                   "2024/00001234" + std::string(3 << 20, 'z') + "\n2024/0000123420240615103045.jpg\n");
    m_index.QueryId(1234, false);
    EXPECT_EQ(m_index.Snapshot().idFileList, (Lines{"2024/0000123420240615103045.jpg"}));
    EXPECT_EQ(m_index.Snapshot().fileTotal, 2);
}

TEST_F(FileIndexTest, QueryStopsAtTenThousandMatches) {
    Lines lines;
    for (int i = 0; i < storage::kIdFileListSize + 5; ++i) {
        char line[64];
        // The eight counted digits fill the places of day, hour, minute and second, so the names
        // are distinct and ascend in time. They are not real dates, since the first has day 00,
        // and a query matches them nevertheless.
        std::snprintf(line, sizeof line, "2024/00001234202401%08d.jpg", i);
        lines.push_back(line);
    }
    WriteData(lines);
    m_index.QueryId(1234, false);
    const storage::QueryResult result = m_index.Snapshot();
    EXPECT_EQ(result.idMatchCount, storage::kIdFileListSize);
    EXPECT_EQ(result.fileTotal, storage::kIdFileListSize);  // reading stops with the list full
    EXPECT_EQ(result.idFileList.size(), static_cast<std::size_t>(storage::kIdFileListSize));
    // The limit applies in file order, before sorting. The five lines after the limit are the
    // newest ones, but they are not read, so the front of the list is the last line that was.
    EXPECT_EQ(result.idFileList.front(), lines[storage::kIdFileListSize - 1]);
    // The index just past the last entry gives an empty string.
    EXPECT_EQ(m_index.Entry(storage::kIdFileListSize), "");
}

TEST_F(FileIndexTest, AppendingTheSamePathTwiceWritesOneLine) {
    const std::string a = SaveFolder() + "2024/0000123420240615103045.jpg";
    const std::string b = SaveFolder() + "2024/0000123420240615103050.jpg";
    EXPECT_TRUE(m_index.AppendCapture(a, 1234));
    // A repeat directly after the same path is refused. Once b has been appended, a is accepted
    // again and written a second time, so the check covers the previous append and not the whole
    // file.
    EXPECT_FALSE(m_index.AppendCapture(a, 1234));
    EXPECT_EQ(ReadFileBytes(DataPath()), "2024/0000123420240615103045.jpg\n");
    EXPECT_TRUE(m_index.AppendCapture(b, 1234));
    EXPECT_TRUE(m_index.AppendCapture(a, 1234));
    EXPECT_EQ(SplitLines(ReadFileBytes(DataPath())).size(), 3u);
    const storage::QueryResult result = m_index.Snapshot();  // the append re-queried the current ID
    EXPECT_EQ(result.idFileList,
              (Lines{"2024/0000123420240615103050.jpg", "2024/0000123420240615103045.jpg"}));
    // The count includes the repeated line, while the list shows a path once, so three matches
    // stand against two entries here.
    EXPECT_EQ(result.idMatchCount, 3);
    // The selection is the newest capture by its name, not the path appended last.
    EXPECT_EQ(result.selectedCapture, "2024/0000123420240615103050.jpg");
}

// The still is on disk: it is listed even though the data file cannot take its line, and the failed
// write is told.
TEST_F(FileIndexTest, AppendToAnUnwritableDataFileListsInMemoryAndReportsTheWrite) {
    // The folder of the data file does not exist, so writing must fail, and the index must not
    // create that folder.
    FileIndex index(m_folder.path() + "absent/Vistrel_data.txt", SaveFolder());
    EXPECT_TRUE(index.DataFileSaved());
    // The result tells whether the capture was listed, not whether its line reached the disk.
    // DataFileSaved reports the write, and it is true before the first append.
    EXPECT_TRUE(index.AppendCapture(SaveFolder() + "2024/0000123420240615103045.jpg", 1234));
    EXPECT_FALSE(index.DataFileSaved());
    EXPECT_EQ(index.Snapshot().idFileList, (Lines{"2024/0000123420240615103045.jpg"}));
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() + "absent"));
}

TEST_F(FileIndexTest, RemovingACurrentCaptureDropsEveryCopyOfItsLineOnly) {
    WriteFileBytes(DataPath(),
                   "2024/0000123420240615103045.jpg\r\n2024/0000123420240615103046.jpg\r\n"
                   "2024/0000123420240615103045.jpg\n2024/0000123420240615103045.jpg.bak\r\n2023/"
                   "00123420230101080000.jpg");
    // The bytes from before the removal must turn up unchanged in temp.txt beside the data file.
    const std::string before = ReadFileBytes(DataPath());
    m_index.RemoveCaptureLine(SaveFolder() + "2024/0000123420240615103045.jpg");
    // Both copies go, whichever line end they have, while the .bak line stays because whole lines
    // are compared. The remaining lines are written with LF, including the last one, which had no
    // line end before.
    EXPECT_EQ(ReadFileBytes(DataPath()),
              "2024/0000123420240615103046.jpg\n2024/0000123420240615103045.jpg.bak\n2023/"
              "00123420230101080000.jpg\n");
    EXPECT_EQ(ReadFileBytes(m_folder.path() + "temp.txt"), before);
}

// The rewrite keeps every other line as it reads: a line ending in a stray CR before its CR LF must not
// turn into the removed one.
TEST_F(FileIndexTest, RemovingACaptureKeepsALineEndingInAStrayCarriageReturn) {
    WriteFileBytes(DataPath(),
                   "2024/0000123421240615103045.wmv\r\r\r\n"
                   "2024/0000123421240615103045.wmv\r\r\n");
    // One CR before the LF belongs to the line end, so the two lines read as the name with two CRs
    // and with one, and this path names the second. Written back with a bare LF, the first line
    // would lose a CR at the next reading and take the removed name.
    m_index.RemoveCaptureLine(SaveFolder() + "2024/0000123421240615103045.wmv\r");
    EXPECT_EQ(m_index.DataLines(), Lines{"2024/0000123421240615103045.wmv\r\r"});
}

TEST_F(FileIndexTest, RemovingALegacyCaptureMatchesItsOwnRelativePath) {
    WriteData({"2023/12345620230101080000.jpg", "2024/0012345620240101080000.jpg",
               "2023/12345620230101080001.jpg"});
    // The second line has the same ID in the current layout and the third differs by one second.
    // Both must stay, since the whole relative path is compared and not the ID.
    m_index.RemoveCaptureLine(SaveFolder() + "2023/12345620230101080000.jpg");
    EXPECT_EQ(SplitLines(ReadFileBytes(DataPath())),
              (Lines{"2024/0012345620240101080000.jpg", "2023/12345620230101080001.jpg"}));
}

TEST_F(FileIndexTest, RemovingACaptureLyingInTheSaveFolderMatchesItsListedLine) {
    WriteData({"azou/0000123420240615103045.jpg", "2024/0000123420240615103045.jpg"});
    // The line to look for begins with azou/, as a rebuild writes it for a file directly in the
    // save folder. The file of the same name in 2024 is a different capture and stays.
    m_index.RemoveCaptureLine(SaveFolder() + "0000123420240615103045.jpg");
    EXPECT_EQ(SplitLines(ReadFileBytes(DataPath())), (Lines{"2024/0000123420240615103045.jpg"}));
}

TEST_F(FileIndexTest, TemporaryRecordingLinesForTheShutdownCleanUp) {
    WriteFileBytes(DataPath(),
                   "2024/0000123421240615103045.wmv\r\n"  // temporary, CR LF
                   "2024/0000123420240615103045.jpg\n"    // a still
                   "2023/12345621230101080000.wmv\n"      // legacy temporary
                   "1xxxxxxxxxxxxxxx\n"                   // 16 characters: too short to be looked at
                   "../../../etc/x1xxxxxxxxxxxxxxxx\n"    // would leave the save folder
                   "2024/0000555521240615103045.wmv");    // last line without a line end
    // The lines come back in file order, for several IDs and without their CR. The path leading
    // out of the save folder must be missing even though it has a 1 at the place that marks a
    // temporary recording.
    EXPECT_EQ(m_index.TemporaryRecordingLines(),
              (Lines{"2024/0000123421240615103045.wmv", "2023/12345621230101080000.wmv",
                     "2024/0000555521240615103045.wmv"}));
}

TEST_F(FileIndexTest, ListSettersFeedTheSnapshot) {
    // Three entries more than the list can hold are passed; the surplus is dropped.
    m_index.SetIdFileList(Lines(storage::kIdFileListSize + 3, "2024/0000123420240615103045.jpg"));
    m_index.SetSelectedCapture("2024/a.jpg");
    m_index.SetFourStill(2, "2024/b.jpg");
    // The valid places are 0 to 4, so this call must change nothing.
    m_index.SetFourStill(5, "ignored");
    m_index.SetListTop(10);
    const storage::QueryResult result = m_index.Snapshot();
    EXPECT_EQ(result.idFileList.size(), static_cast<std::size_t>(storage::kIdFileListSize));
    EXPECT_EQ(result.selectedCapture, "2024/a.jpg");
    EXPECT_EQ(result.fourStillList[2], "2024/b.jpg");
    EXPECT_EQ(result.listTop, 10);
    EXPECT_EQ(m_index.Entry(-1), "");
}

// One query's whole result: the counters, the list and the four stills agree (every appended line is a
// distinct still of the queried ID, so nothing is dropped as a duplicate).
std::string WhatIsTorn(const storage::QueryResult& result) {
    const std::size_t count = result.idFileList.size();
    if (static_cast<std::size_t>(result.idMatchCount) != count) return "match count differs from the list";
    if (static_cast<std::size_t>(result.fileTotal) != count) return "line count differs from the list";
    // Going backwards in ascending order means the list itself descends. This check has to come
    // before the next one, which compares neighbours and finds a repeat just when equal entries
    // stand together.
    if (!std::is_sorted(result.idFileList.rbegin(), result.idFileList.rend())) return "list out of order";
    if (std::adjacent_find(result.idFileList.begin(), result.idFileList.end()) != result.idFileList.end())
        return "an entry listed twice";
    if (result.selectedCapture != (count == 0 ? "" : result.idFileList.front())) return "selection is stale";
    // The queried captures are all stills, so the first four places must repeat the front of the
    // list, with empty strings where it is shorter. A snapshot taken before the first append
    // passes as well, being empty throughout.
    for (std::size_t i = 0; i < 4; ++i)
        if (result.fourStillList[i] != (i < count ? result.idFileList[i] : ""))
            return "four stills are stale";
    return "";
}

// Stills from the capture thread, stills from the player and the trim save land in the data file while
// the user-interface thread reads the list: every line lands exactly once, and a reader only ever sees one
// query's whole result. Checked with a writable data file and with one that cannot be written (the
// listing then lives in memory).
void CheckConcurrentAppends(FileIndex& index, const std::string& saveFolder) {
    constexpr int kAppenders = 4;
    constexpr int kPerThread = 120;
    // Starts at the full number of appenders, not at 0, so a reader that runs early does not take
    // the work for finished.
    std::atomic<int> running{kAppenders};
    std::vector<std::thread> threads;
    for (int t = 0; t < kAppenders; ++t)
        threads.emplace_back([&, t] {
            // The thread number is captured by value because the loop goes on changing it. Steps
            // of 100000 keep the names of the threads apart: thread 3 writes 00300000 to 00300119.
            for (int i = 0; i < kPerThread; ++i) {
                char path[64];
                std::snprintf(path, sizeof path, "2024/00001234202406%08d.jpg", t * 100000 + i);
                index.AppendCapture(saveFolder + path, 1234);
            }
            --running;
        });
    // Sized before the readers start, because they hold references to the elements. A reader
    // writes to its own string, and the strings are read after the joins, so no lock is needed.
    std::vector<std::string> torn(2);
    std::vector<std::thread> readers;
    for (std::string& firstTear : torn)
        readers.emplace_back([&] {
            // Stops at the first torn result and keeps its description, which the main thread then
            // reports.
            while (running > 0 && firstTear.empty()) {
                firstTear = WhatIsTorn(index.Snapshot());
                // The value is not used; the call lets the single-entry access run against the
                // appends too.
                index.Entry(0);
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (std::thread& thread : readers) thread.join();
    for (const std::string& tear : torn) EXPECT_EQ(tear, "");

    Lines expected;
    for (int t = 0; t < kAppenders; ++t)
        for (int i = 0; i < kPerThread; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "2024/00001234202406%08d.jpg", t * 100000 + i);
            expected.push_back(line);
        }
    // The threads' lines interleave in no fixed order, so both sides are sorted. Equality then
    // means that none of the 480 lines is lost or doubled.
    EXPECT_EQ(Sorted(index.DataLines()), Sorted(expected));
    const storage::QueryResult last = index.Snapshot();  // the last append's query saw every line
    EXPECT_EQ(WhatIsTorn(last), "");
    EXPECT_EQ(last.idFileList.size(), expected.size());
}

TEST_F(FileIndexTest, ConcurrentAppendsKeepEveryLineAndNeverShowATornList) {
    CheckConcurrentAppends(m_index, SaveFolder());
    EXPECT_TRUE(m_index.DataFileSaved());
    const Lines lines = SplitLines(ReadFileBytes(DataPath()));
    // Counts the lines on disk, since the shared check asks the index and not the file.
    EXPECT_EQ(lines.size(), 4u * 120u);
}

TEST_F(FileIndexTest, ConcurrentAppendsToAnUnwritableDataFileKeepEveryLineInMemory) {
    FileIndex index(m_folder.path() + "absent/Vistrel_data.txt", SaveFolder());
    // The save folder is valid and just the data file cannot be written, so the 480 lines can come
    // from memory alone.
    CheckConcurrentAppends(index, SaveFolder());
    EXPECT_FALSE(index.DataFileSaved());
}

}  // namespace
