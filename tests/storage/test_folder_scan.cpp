/*
 * Checks that a scan of the save folder gives one relative path per line and returns their count,
 * entering real folders but not linked ones. ScanCaptures takes the function that lists a folder
 * as an argument, so the link test runs once with entry types reported and once with them hidden.
 * That test sorts the lines before comparing, so it does not depend on the order of the scan.
 */
#include "storage/folder_scan.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "temp_folder.h"

#include "text_helpers.h"

namespace {

using storage_test::Lines;
using storage_test::SortedLines;

// Network and FUSE file systems list entries without their types; the scan must then look at each entry
// itself and still never enter a link.
bool ListWithoutTypes(const std::string& folder, std::vector<storage::FolderEntry>& entries) {
    if (!storage::ListFolder(folder, entries)) return false;
    // Only the type is hidden; the names stay real, so both listers must lead to the same result.
    for (storage::FolderEntry& entry : entries) entry.type = storage::EntryType::kUnknown;
    return true;
}

struct ListerCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique.
    const char* name;
    storage::FolderLister lister;
};

class ScanWithLinks : public testing::TestWithParam<ListerCase> {};

TEST_P(ScanWithLinks, EntersFoldersListsLinkedFilesAndNeverFollowsALinkedFolder) {
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string save = folder.path() + "gazou/";
    WriteFileBytes(save + "2024/0000123420240615103045.jpg", "x");
    WriteFileBytes(save + "2023/12345620230101080000.jpg", "x");
    WriteFileBytes(folder.path() + "other/0000999920240101000000.jpg", "x");
    fs::create_directory_symlink(save, save + "2024/loop");  // points up the tree
    // If this link were followed, the capture of patient 9999 would turn up in the lines.
    fs::create_directory_symlink(folder.path() + "other", save + "2024/elsewhere");
    fs::create_symlink(save + "2024/0000123420240615103045.jpg", save + "2024/0000123420240615103046.jpg");
    fs::create_symlink(save + "2024/absent.jpg", save + "2024/0000123420240615103047.jpg");  // dangling

    std::string lines;
    const int count = storage::ScanCaptures(save, lines, GetParam().lister);
    EXPECT_EQ(SortedLines(lines), (Lines{"2023/12345620230101080000.jpg", "2024/0000123420240615103045.jpg",
                                         "2024/0000123420240615103046.jpg"}));
    // Two regular files and the link ending in 46; the dangling link ending in 47 is neither
    // listed nor counted.
    EXPECT_EQ(count, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Listers, ScanWithLinks,
    testing::Values(ListerCase{"types_reported", storage::ListFolder},
                    ListerCase{"types_unknown_as_on_network_file_systems", ListWithoutTypes}),
    [](const testing::TestParamInfo<ListerCase>& row) { return std::string(row.param.name); });

TEST(ScanCaptures, MissingFolderListsNothing) {
    TempFolder folder;
    std::string lines;
    EXPECT_EQ(storage::ScanCaptures(folder.path() + "absent/", lines), 0);
    EXPECT_EQ(storage::ScanCaptures("", lines), 0);
    EXPECT_EQ(lines, "");
}

// With one capture per line, such a name would read back as two, the second a capture of patient
// 9999 that does not exist.
TEST(ScanCaptures, NameWithALineBreakIsNotListed) {
    TempFolder folder;
    const std::string save = folder.path() + "gazou/";
    WriteFileBytes(save + "2024/0000123420240615103045.jpg\r\n0000999920240615103045.jpg", "x");
    WriteFileBytes(save + "2024/0000123420240615103046.jpg", "x");
    std::string lines;
    EXPECT_EQ(storage::ScanCaptures(save, lines, ListWithoutTypes), 1);
    EXPECT_EQ(lines, "2024/0000123420240615103046.jpg\n");
}

}  // namespace
