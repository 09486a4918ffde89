// The workbooks made for printing live in a folder of their own and leave it a week after they were made:
// which names are the program's, and what the start-up clean-up removes and leaves.
#include "library/workbook_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "storage/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using library::WorkbookNameKind;
using Clock = std::chrono::system_clock;

// Sets a name's modification time (a link's own, not its target's).
bool Age(const std::string& path, Clock::time_point when) {
    // Converting to time_t drops the fraction of a second. That is fine here, since the age
    // closest to the week's limit is still an hour past it.
    const timespec at{Clock::to_time_t(when), 0};
    const timespec times[2] = {at, at};
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Looks at the name itself and not at what it points to, so a link counts as present even when its
// target is gone.
bool Exists(const std::string& path) {
    return fs::exists(fs::symlink_status(path));
}

}  // namespace

TEST(WorkbookFolder, TheProgramsOwnNames) {
    struct Row {
        const char* name;
        const char* file;
        WorkbookNameKind kind;
    };
    // The refused names sit close to accepted ones. 2024615 has seven date digits where the
    // accepted names have eight, and "103045-" ends in a dash with no number after it.
    const Row rows[] = {
        {"all four", "4pics-20240615-103045.xlsx", WorkbookNameKind::kWorkbook},
        {"left two, the second of its second", "2pics-20240615-103045-2.xlsx", WorkbookNameKind::kWorkbook},
        {"upper two, the twelfth", "2pics_upper-20240615-103045-12.xlsx", WorkbookNameKind::kWorkbook},
        {"a workbook being written", "4pics-20240615-103045.xlsx.part", WorkbookNameKind::kPartial},
        {"a template", "4pics.xlsx", WorkbookNameKind::kOther},
        {"another template's name", "report-20240615-103045.xlsx", WorkbookNameKind::kOther},
        {"a copy the examiner saved", "4pics-20240615-103045 (1).xlsx", WorkbookNameKind::kOther},
        {"saved in another format", "4pics-20240615-103045.ods", WorkbookNameKind::kOther},
        {"a backup of a workbook", "4pics-20240615-103045.xlsx.bak", WorkbookNameKind::kOther},
        {"a short date", "4pics-2024615-103045.xlsx", WorkbookNameKind::kOther},
        {"a number without digits", "4pics-20240615-103045-.xlsx", WorkbookNameKind::kOther},
        {"the composite", "4pics.jpg", WorkbookNameKind::kOther},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(library::KindOfWorkbookName(row.file), row.kind);
    }
}

TEST(WorkbookFolder, StartUpRemovesWorkbooksAWeekOldAndPartialOnesOnly) {
    TempFolder data;
    const std::string folder = library::WorkbookFolder(data.path());
    EXPECT_EQ(folder, data.path() + "workbooks/");
    // An empty answer means the folder is ready. This has to come before the loop that writes
    // files into it.
    ASSERT_EQ(library::PrepareWorkbookFolder(data.path()), "");
    // The same instant sets the ages and is handed to the clean-up, so a slow run cannot push a
    // file over the limit.
    const Clock::time_point now = Clock::now();
    const auto days = [now](int n) { return now - std::chrono::hours(24 * n); };
    struct Row {
        const char* name;
        std::string path;
        Clock::time_point modified;
        bool removed;
    };
    // The dates inside the names are fixed and play no part in the expected result; the
    // modification time decides. A week and an hour is 169 hours against 168, so that workbook
    // goes, while the partial one goes although it is brand new.
    const Row rows[] = {
        {"a workbook eight days old", folder + "4pics-20240601-101010.xlsx", days(8), true},
        {"a second workbook of that second, a week and an hour old",
         folder + "2pics_upper-20240601-101010-2.xlsx", days(7) - std::chrono::hours(1), true},
        {"a workbook six days old", folder + "2pics-20240614-101010.xlsx", days(6), false},
        {"a workbook made a moment ago", folder + "4pics-20240620-101010.xlsx", now, false},
        {"a partial workbook of a moment ago", folder + "4pics-20240620-101011.xlsx.part", now, true},
        {"a template kept there", folder + "4pics.xlsx", days(30), false},
        {"the examiner's own file", folder + "notes.xlsx", days(30), false},
        {"a workbook's backup", folder + "4pics-20240601-101010.xlsx.bak", days(30), false},
        {"a workbook in the data folder itself", data.path() + "4pics-20240601-101010.xlsx", days(30), false},
    };
    for (const Row& row : rows) {
        WriteFileBytes(row.path, "workbook");
        // Writing a file stamps it with the present time, so the age has to be set afterwards.
        ASSERT_TRUE(Age(row.path, row.modified)) << row.name;
    }
    // Names of workbooks that are no regular file: a link (to an old file elsewhere) and a folder.
    TempFolder elsewhere;
    WriteFileBytes(elsewhere.path() + "kept.xlsx", "another program's file");
    ASSERT_TRUE(Age(elsewhere.path() + "kept.xlsx", days(30)));
    fs::create_symlink(elsewhere.path() + "kept.xlsx", folder + "4pics-20240601-101012.xlsx");
    // The link and the folder below both get a removable name and an age of 30 days, which leaves
    // their file type as the reason to keep them.
    ASSERT_TRUE(Age(folder + "4pics-20240601-101012.xlsx", days(30)));
    fs::create_directory(folder + "4pics-20240601-101013.xlsx");
    ASSERT_TRUE(Age(folder + "4pics-20240601-101013.xlsx", days(30)));

    const library::WorkbookCleanup cleanup = library::RemoveOldWorkbooks(data.path(), now);

    int removed = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Exists(row.path), !row.removed);
        if (row.removed) {
            ++removed;
            // The clean-up reports full paths, not bare names, so they compare directly with the
            // row's path.
            EXPECT_NE(std::find(cleanup.removed.begin(), cleanup.removed.end(), row.path),
                      cleanup.removed.end());
        }
    }
    // Together with the search above, equal counts show that nothing outside the table, such as
    // the link or the folder, was reported as removed.
    EXPECT_EQ(cleanup.removed.size(), static_cast<std::size_t>(removed));
    EXPECT_TRUE(cleanup.failed.empty());
    EXPECT_TRUE(Exists(folder + "4pics-20240601-101012.xlsx"));
    EXPECT_EQ(ReadFileBytes(elsewhere.path() + "kept.xlsx"), "another program's file");
    EXPECT_TRUE(fs::is_directory(folder + "4pics-20240601-101013.xlsx"));
}

TEST(WorkbookFolder, AWorkbookFolderThatIsALinkIsNeitherUsedNorCleaned) {
    TempFolder data;
    TempFolder elsewhere;
    const std::string old = elsewhere.path() + "4pics-20240601-101010.xlsx";
    WriteFileBytes(old, "another program's file");
    ASSERT_TRUE(Age(old, Clock::now() - std::chrono::hours(24 * 30)));
    // The link's name is given without the closing slash, because a path ending in a slash stands
    // for a directory and not for the link to be made.
    fs::create_directory_symlink(elsewhere.path(), data.path() + "workbooks");

    EXPECT_TRUE(library::RemoveOldWorkbooks(data.path(), Clock::now()).removed.empty());
    EXPECT_TRUE(Exists(old));
    const std::string refused = library::PrepareWorkbookFolder(data.path());
    // An empty answer, which would mean success, also fails this check, as the message has to name
    // the folder.
    EXPECT_NE(refused.find(data.path() + "workbooks/"), std::string::npos) << refused;
}

TEST(WorkbookFolder, NoFolderNothingToDo) {
    TempFolder data;
    const library::WorkbookCleanup cleanup = library::RemoveOldWorkbooks(data.path(), Clock::now());
    EXPECT_TRUE(cleanup.removed.empty());
    EXPECT_TRUE(cleanup.failed.empty());
    // The clean-up must not create the folder as a side effect when it finds none.
    EXPECT_FALSE(Exists(library::WorkbookFolder(data.path())));
}
