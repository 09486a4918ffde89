// Leftovers of copies cut short: which names are the program's own partial files, and their removal at
// start-up from the year folders of the save and the backup folder, never through a link, never anything
// else.
#include "storage/partial_cleanup.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/copy_no_replace.h"
#include "storage/partial_name.h"
#include "storage/temp_folder.h"

using storage::PartialSide;

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Lists files and links as sorted paths relative to the root, so that two listings can be compared
// whatever order the folder gives. Real folders are left out.
Lines FilesBelow(const std::string& root) {
    Lines out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (!it->is_directory() || it->is_symlink()) out.push_back(fs::relative(it->path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(PartialCleanup, OnlyThePartialNamesTheProgramGivesAreLeftovers) {
    struct Row {
        const char* what;
        std::string name;
        // The two flags are the answers for the same name in the save folder and in the backup
        // folder. Just the names with a leading dot and .part count on both sides; the others the
        // program writes count in the save folder alone.
        bool saveSide;
        bool backupSide;
    };
    const Row rows[] = {
        {"a trim's clip", "0000123420240615103110_wmv.partial.asf", true, false},
        {"a re-stamped recording waiting for its name", "0000123420240615103110_wmv.partial.restamped.asf",
         true, false},
        {"the re-stamp's clip being written", "0000123420240615103110_wmv_partial_restamped_asf.partial.asf",
         true, false},
        {"a re-stamped still or a kept copy", "0000123420240615103045_jpg.partial", true, false},
        {"a kept recording in upper case", "0000123420240615103110_WMV.partial", true, false},
        {"an MP4 export beside the captures", "0000123420240615103110_mp4.partial.mp4", true, false},
        {"a legacy name's copy", "12345620240615103045_jpg.partial", true, false},
        {"a backup or restore copy", ".0000123420240615103045.part", true, true},
        {"a legacy backup copy", ".12345620240615103045.part", true, true},
        {"a capture itself", "0000123420240615103045.jpg", false, false},
        {"a hidden capture name", ".0000123420240615103045.jpg", false, false},
        {"a partial of a 13th month", "0000123420241315103045_jpg.partial", false, false},
        {"a backup copy of a 13th month", ".0000123420241315103045.part", false, false},
        {"a partial of a seven-digit ID", "000123420240615103045_jpg.partial", false, false},
        {"a partial of a capture of no kind", "0000123420240615103045_txt.partial", false, false},
        {"another program's partial file", "0000123420240615103045.jpg.partial", false, false},
        {"an unknown partial extension", "0000123420240615103045_wmv.partial.mkv", false, false},
        {"something after the partial name", "0000123420240615103045_jpg.partial.bak", false, false},
        {"something before the partial name", "x0000123420240615103045_jpg.partial", false, false},
        {"a backup copy without its dot", "0000123420240615103045.part", false, false},
        {"the examiner's file", "notes.part", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(storage::IsLeftoverPartialName("2024", row.name, PartialSide::kSaveFolder), row.saveSide);
        EXPECT_EQ(storage::IsLeftoverPartialName("2024", row.name, PartialSide::kBackup), row.backupSide);
    }
    // The names follow the writers' own naming, whatever it becomes.
    const std::string target = "/s/2024/0000123420240615103110.wmv";
    // Taking the names from the functions that make them ties both ends together: a changed naming
    // that IsLeftoverPartialName does not know fails here. The folder is stripped first, as the
    // year is passed separately.
    for (const std::string& partial :
         {storage::PartialPathFor(target, ".asf"), storage::PartialPathFor(target, ""),
          storage::PartialCopyName(target)}) {
        SCOPED_TRACE(partial);
        EXPECT_TRUE(storage::IsLeftoverPartialName("2024", fs::path(partial).filename().string(),
                                                   PartialSide::kSaveFolder));
    }
}

TEST(PartialCleanup, RemovesLeftoversFromTheYearFoldersOnlyAndNeverThroughALink) {
    TempFolder save, backup, outside;
    const std::string trim = "2024/0000123420240615103110_wmv.partial.asf";
    // Lies in another year than the trim, so more than one year folder has to be visited.
    const std::string restore = "2023/.0000123420230615103045.part";
    const std::string backupCopy = "2024/.0000123420240615103045.part";
    // The first two are to go. The other three must stay: a finished capture, a .part file with a
    // foreign name, and a proper partial name in a folder that is not a year.
    for (const std::string& rel :
         {trim, restore, std::string("2024/0000123420240615103045.jpg"), std::string("2024/notes.part"),
          std::string("other/.0000123420240615103045.part")})
        WriteFileBytes(save.path() + rel, "bytes");
    WriteFileBytes(backup.path() + backupCopy, "bytes");
    // The name would be a leftover in the save folder, but it is not one on the backup side, so it
    // must survive.
    WriteFileBytes(backup.path() + "2024/0000123420240615103110_wmv.partial.asf", "not written there by us");
    // A link with a partial's name, a folder with one, and a year folder that is a link: none is entered or
    // removed, and what the link names is untouched.
    WriteFileBytes(outside.path() + "victim", "untouched");
    WriteFileBytes(outside.path() + "linked/.0000123420220615103045.part", "untouched");
    // The link's own name matches a leftover, so its name alone would not protect it.
    fs::create_symlink(outside.path() + "victim",
                       save.path() + "2024/0000123420240615103111_wmv.partial.asf");
    fs::create_directories(save.path() + "2024/0000123420240615103112_jpg.partial");
    // Reads as the year 2022 and leads to a file with a matching name, which would be lost if the
    // link were followed.
    fs::create_directory_symlink(outside.path() + "linked", save.path() + "2022");
    // Both listings have to come after the last file and link are made and before the removal,
    // since they are what the later state is compared with.
    const Lines outsideBefore = FilesBelow(outside.path());
    const Lines saveBefore = FilesBelow(save.path());

    // The save folder as the setting gives it (with its slash), the backup folder without.
    const std::string backupRoot = backup.path().substr(0, backup.path().size() - 1);
    const storage::PartialCleanup cleanup = storage::RemoveLeftoverPartials(save.path(), backupRoot);

    Lines removed = cleanup.removed;
    std::sort(removed.begin(), removed.end());
    Lines expected = {save.path() + trim, save.path() + restore, backup.path() + backupCopy};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    EXPECT_TRUE(cleanup.failed.empty());
    Lines saveAfter = saveBefore;
    // The name is sure to be found, as the listing was taken after the file was written; erasing
    // at end() would be undefined.
    saveAfter.erase(std::find(saveAfter.begin(), saveAfter.end(), trim));
    saveAfter.erase(std::find(saveAfter.begin(), saveAfter.end(), restore));
    EXPECT_EQ(FilesBelow(save.path()), saveAfter);
    EXPECT_EQ(FilesBelow(backup.path()), Lines{"2024/0000123420240615103110_wmv.partial.asf"});
    EXPECT_EQ(FilesBelow(outside.path()), outsideBefore);
    EXPECT_EQ(ReadFileBytes(outside.path() + "victim"), "untouched");
    // Needs its own check, because FilesBelow leaves real folders out and would not show this one
    // missing.
    EXPECT_TRUE(fs::is_directory(save.path() + "2024/0000123420240615103112_jpg.partial"));

    // One line each on the report.
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    storage::ReportLeftoverPartials(cleanup, out);
    // The stream was just written to, and C requires a repositioning before it may be read.
    std::rewind(out);
    std::string report;
    // An int, so that EOF stays apart from a byte of 0xFF.
    for (int c; (c = std::fgetc(out)) != EOF;) report += static_cast<char>(c);
    std::fclose(out);
    // Three removed files and no failures make three lines; the check below also wants each path
    // to stand at the end of its line.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 3);
    for (const std::string& path : expected) EXPECT_NE(report.find(path + "\n"), std::string::npos) << report;

    // Nothing is left the second time, and folders that are not there are no failure.
    EXPECT_TRUE(storage::RemoveLeftoverPartials(save.path(), backupRoot).removed.empty());
    // Covers a save folder that does not exist together with an empty backup folder setting.
    const storage::PartialCleanup none = storage::RemoveLeftoverPartials(save.path() + "missing/", "");
    EXPECT_TRUE(none.removed.empty() && none.failed.empty());
}
