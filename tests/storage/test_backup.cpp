// Backup and restore of a period between a save folder and a backup folder, on real temporary folders: what
// is copied and counted, that copies keep their time and never replace anything, that failures are counted
// apart and reported, and that restore lists a capture only once its file is back.
#include "storage/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/capture_names.h"
#include "storage/copy_no_replace.h"
#include "storage/file_index.h"
#include "storage/temp_folder.h"
#include "storage/text_helpers.h"

using storage::TransferJob;
using storage::TransferState;
using storage_test::Lines;

namespace fs = std::filesystem;

namespace {

// Each name is an ID, then date and time: patient 1234 on June 15th and 16th, patient 7777 in
// July, so year, month and day periods each pick a different set.
const std::string kJune1 = "2024/0000123420240615103045.jpg";
const std::string kJune2 = "2024/0000123420240616090000.wmv";
const std::string kJuly = "2024/0000777720240701120000.jpg";
const std::string kTemporary = "2024/0000123421240615103000.wmv";  // the examination's recording: 2124
const std::string kLastYear = "2023/0000123420231231235959.jpg";

// Three separate folders per test: the save side, the backup side, and the data folder that holds
// the lists.
struct Sides {
    TempFolder save, backup, data;
    // Drops the final '/' of path(), so the worker gets a backup folder without one while
    // saveFolder and dataFolder keep theirs.
    std::string backupRoot() const { return backup.path().substr(0, backup.path().size() - 1); }
};

// Fills what every run needs. The hooks fileCapture, message and clock are left as TransferJob has
// them; a test that watches one sets it afterwards.
TransferJob Job(const Sides& s, const std::string& period, const Lines& dataLines) {
    TransferJob job;
    job.saveFolder = s.save.path();
    job.backupFolder = s.backupRoot();
    job.dataFolder = s.data.path();
    job.dateFilter = period;
    // Captures a copy of the lines, so a caller may pass a temporary list.
    job.dataLines = [dataLines] { return dataLines; };
    return job;
}

// In nanoseconds, so that a copy which kept only whole seconds would show; -1 when the file cannot
// be looked up.
long long MtimeNs(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
}

// Sets access and modification time alike. A fixed moment in the past tells a kept time from the
// time of copying.
void SetMtime(const std::string& path, long long seconds) {
    const struct timespec t[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), t, 0);
}

// Every file below a folder, relative, sorted: nothing but the expected files (no partial copies).
Lines FilesBelow(const std::string& root) {
    // Folders are left out, so an empty year folder does not show. The root must exist, or the
    // iterator throws.
    Lines out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(Backup, APeriodMatchesTheDateFieldOfANameOrLine) {
    struct Row {
        const char* name;
        std::string line;
        std::string filter;
        bool matches;
    };
    // The rows fit a date field counted from the end: the last 18 characters of kJune1 are
    // "20240615103045.jpg", and the period must be their beginning, whatever folder or ID length
    // stands before. kTemporary ends in "21240615103000.wmv", so the 2024 of its folder does not
    // count.
    const Row rows[] = {
        {"a year", kJune1, "2024", true},
        {"a month", kJune1, "202406", true},
        {"a day", kJune1, "20240615", true},
        {"another day", kJune1, "20240616", false},
        {"a bare name", "0000123420240615103045.jpg", "2024", true},
        {"a legacy name", "2024/12345620240615103045.jpg", "202406", true},
        {"the temporary recording carries 2124", kTemporary, "2024", false},
        {"a line shorter than 18 never matches", "20240615103045.j", "2024", false},
        {"an empty period matches nothing", kJune1, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(storage::MatchesPeriod(row.line, row.filter), row.matches);
    }
}

TEST(Backup, CopiesThePeriodOnceKeepingTimesAndASecondRunCopiesNothing) {
    struct Row {
        const char* name;
        std::string period;
        Lines copied;
    };
    const Row rows[] = {
        {"a year: every capture of 2024 but the temporary recording", "2024", {kJune1, kJune2, kJuly}},
        {"a month", "202406", {kJune1, kJune2}},
        {"a day", "20240616", {kJune2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Sides s;
        // All five are both listed and on disk, so the period alone decides what is copied.
        const Lines all = {kJune1, kJune2, kJuly, kTemporary, kLastYear};
        for (const std::string& rel : all) {
            WriteFileBytes(s.save.path() + rel, "bytes of " + rel);
            SetMtime(s.save.path() + rel, 1718444000);
        }
        TransferState state;
        // The worker runs on the test's own thread; its results are final when the call returns.
        storage::BackupWorker(Job(s, row.period, all), state);
        EXPECT_TRUE(state.WorkerDone);
        EXPECT_EQ(state.AllCount, static_cast<int>(row.copied.size()));
        EXPECT_EQ(state.CopyCount, static_cast<int>(row.copied.size()));
        EXPECT_EQ(state.FailCount, 0);
        // FilesBelow returns sorted names, so the expected ones must be sorted too.
        Lines expected = row.copied;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesBelow(s.backup.path()), expected);
        for (const std::string& rel : row.copied) {
            EXPECT_EQ(ReadFileBytes(s.backup.path() + rel), "bytes of " + rel);
            EXPECT_EQ(MtimeNs(s.backup.path() + rel), MtimeNs(s.save.path() + rel));
        }

        // Clears the first run's counts, so the numbers below belong to the second run alone.
        state.Reset();
        storage::BackupWorker(Job(s, row.period, all), state);
        // AllCount counts the lines of the period, copied or not: for the year the second run
        // gives 3 and 0 copies.
        EXPECT_EQ(state.AllCount, static_cast<int>(row.copied.size()));
        EXPECT_EQ(state.CopyCount, 0);
    }
}

TEST(Backup, AFailedCopyIsNotCountedIsReportedAndIsCopiedByTheNextRun) {
    Sides s;
    WriteFileBytes(s.save.path() + kJune1, "one");
    // kJuly is listed but its file is not there (yet).
    TransferState state;
    storage::BackupWorker(Job(s, "2024", {kJune1, kJuly}), state);
    EXPECT_TRUE(state.WorkerDone);
    // Both lines match the period, so AllCount is 2, split into one copy and one failure.
    EXPECT_EQ(state.AllCount, 2);
    EXPECT_EQ(state.CopyCount, 1);
    EXPECT_EQ(state.FailCount, 1);
    ASSERT_EQ(state.Failures().size(), 1u);
    // Only the path of the missing source is looked for; the rest of the wording is free to
    // change.
    EXPECT_NE(state.Failures()[0].find(s.save.path() + kJuly), std::string::npos) << state.Failures()[0];
    // The failed copy leaves neither an empty file nor a partial one behind.
    EXPECT_EQ(FilesBelow(s.backup.path()), Lines{kJune1});

    WriteFileBytes(s.save.path() + kJuly, "two");
    state.Reset();
    storage::BackupWorker(Job(s, "2024", {kJune1, kJuly}), state);
    // Only kJuly: kJune1 is already on the backup side and is skipped, which counts as neither a
    // copy nor a failure.
    EXPECT_EQ(state.CopyCount, 1);
    EXPECT_EQ(state.FailCount, 0);
    EXPECT_EQ(ReadFileBytes(s.backup.path() + kJuly), "two");
}

TEST(Backup, NothingOnTheBackupSideIsEverReplaced) {
    Sides s;
    // Differs from kJune1 only in the case of the extension. The two sides hold different bytes,
    // so that an overwrite would show.
    const std::string upper = "2024/0000123420240615103045.JPG";  // a name the original existence test missed
    WriteFileBytes(s.save.path() + kJune1, "new");
    WriteFileBytes(s.save.path() + upper, "new");
    WriteFileBytes(s.backup.path() + kJune1, "kept");
    WriteFileBytes(s.backup.path() + upper, "kept");
    TransferState state;
    storage::BackupWorker(Job(s, "2024", {kJune1, upper}), state);
    EXPECT_EQ(state.CopyCount, 0);
    EXPECT_EQ(ReadFileBytes(s.backup.path() + kJune1), "kept");
    EXPECT_EQ(ReadFileBytes(s.backup.path() + upper), "kept");
}

TEST(Backup, AStopRequestEndsTheRunBeforeTheNextLine) {
    Sides s;
    WriteFileBytes(s.save.path() + kJune1, "one");
    TransferState state;
    // Set before the start, so the worker must not clear the flag itself.
    state.StopRequested = true;
    storage::BackupWorker(Job(s, "2024", {kJune1}), state);
    EXPECT_TRUE(state.WorkerDone);
    // Not even counted: the flag is looked at before a line is. A stopped run still ends with
    // WorkerDone set.
    EXPECT_EQ(state.AllCount, 0);
    EXPECT_TRUE(FilesBelow(s.backup.path()).empty());
}

TEST(Restore, BringsBackWhatTheDataFileLacksAndListsItAfterTheCopy) {
    Sides s;
    for (const std::string& rel : {kJune1, kJune2, kJuly, kTemporary})
        WriteFileBytes(s.backup.path() + rel, "backup of " + rel);
    // kJune1 is here and listed; kJune2 is listed but its file is gone; kJuly is neither here nor listed, and
    // the local year folder itself is missing.
    const std::string dataFile = s.data.path() + "Vistrel_data.txt";
    // kLastYear is outside the period and not in the backup; its line must come through the
    // restore untouched.
    WriteFileBytes(dataFile, kJune1 + "\n" + kJune2 + "\n" + kLastYear + "\n");
    storage::FileIndex index(dataFile, s.save.path());
    TransferJob job = Job(s, "2024", index.DataLines());
    // Gets the full local path. The check runs inside the call, since afterwards the order of
    // copying and listing could no longer be seen.
    job.fileCapture = [&](const std::string& full) {
        EXPECT_TRUE(fs::exists(full)) << "listed before its file is there: " << full;
        return index.AppendCapture(full, 0);
    };
    TransferState state;
    storage::RestoreWorker(job, state);
    EXPECT_TRUE(state.WorkerDone);
    // Three captures in the backup carry 2024 in their date field (kTemporary carries 2124); two
    // of them are listed already, which leaves one copy.
    EXPECT_EQ(state.AllCount, 3);
    EXPECT_EQ(state.CopyCount, 1);
    EXPECT_EQ(state.FailCount, 0);
    // The lines of the data file decide, not the files: a listed capture is not brought back even
    // when its file is absent here.
    EXPECT_EQ(FilesBelow(s.save.path()), Lines{kJuly});
    EXPECT_EQ(ReadFileBytes(s.save.path() + kJuly), "backup of " + kJuly);
    // The new line goes to the end; the lines before it keep their order.
    EXPECT_EQ(ReadFileBytes(dataFile), kJune1 + "\n" + kJune2 + "\n" + kLastYear + "\n" + kJuly + "\n");
    // ymd_remote.txt holds the backup's captures of the period, compared sorted because a folder
    // is read in no fixed order. ymd_local.txt holds the data file's lines of the period, in their
    // own order.
    EXPECT_EQ(storage_test::SortedLines(ReadFileBytes(s.data.path() + "ymd_remote.txt")),
              (Lines{kJune1, kJune2, kJuly}));
    EXPECT_EQ(ReadFileBytes(s.data.path() + "ymd_local.txt"), kJune1 + "\n" + kJune2 + "\n");
}

TEST(Restore, ACopyThatFailsIsNotListedAndIsReported) {
    Sides s;
    WriteFileBytes(s.backup.path() + kJuly, "backup");
    // A plain file at this path keeps the year folder from being created. Unlike a read-only mode,
    // this also stops root.
    WriteFileBytes(s.save.path() + "2024", "a file where the year folder belongs");
    std::vector<std::string> listed;
    TransferJob job = Job(s, "2024", {});
    job.fileCapture = [&](const std::string& full) {
        listed.push_back(full);
        return true;
    };
    TransferState state;
    storage::RestoreWorker(job, state);
    EXPECT_TRUE(state.WorkerDone);
    EXPECT_EQ(state.CopyCount, 0);
    EXPECT_EQ(state.FailCount, 1);
    EXPECT_TRUE(listed.empty());
}

TEST(Restore, ALocalFileIsNeverReplacedOnlyListed) {
    Sides s;
    WriteFileBytes(s.backup.path() + kJuly, "backup");
    WriteFileBytes(s.save.path() + kJuly, "local");
    std::vector<std::string> listed;
    TransferJob job = Job(s, "2024", {});
    job.fileCapture = [&](const std::string& full) {
        listed.push_back(full);
        return true;
    };
    TransferState state;
    storage::RestoreWorker(job, state);
    EXPECT_EQ(ReadFileBytes(s.save.path() + kJuly), "local");
    EXPECT_EQ(state.CopyCount, 0);
    // A file that is present but unlisted is still handed to fileCapture, so the data file gains
    // its line without a copy being made or counted.
    EXPECT_EQ(listed, std::vector<std::string>{s.save.path() + kJuly});
}

TEST(Restore, ScratchListsThatCannotBeWrittenEndTheWorkerWithItsMessage) {
    Sides s;
    WriteFileBytes(s.backup.path() + kJuly, "backup");
    TransferJob job = Job(s, "2024", {});
    // The folder does not exist, so the lists cannot be opened there.
    job.dataFolder = s.data.path() + "missing/";
    std::vector<std::string> messages;
    job.message = [&](const std::string& text) { messages.push_back(text); };
    TransferState state;
    storage::RestoreWorker(job, state);
    // This way out leaves WorkerDone false; the message is what tells the caller that the run is
    // over.
    EXPECT_FALSE(state.WorkerDone);
    EXPECT_EQ(messages, std::vector<std::string>{"ymd_remote.txtがオープンできません"});
    EXPECT_FALSE(fs::exists(s.save.path() + kJuly));
}

TEST(Restore, NoBackupYearFolderRestoresNothingAndEnds) {
    Sides s;
    TransferState state;
    storage::RestoreWorker(Job(s, "2024", {kJune1}), state);
    EXPECT_TRUE(state.WorkerDone);
    // A restore counts what the backup holds, so the line in the data file adds nothing.
    EXPECT_EQ(state.AllCount, 0);
    EXPECT_EQ(state.CopyCount, 0);
}

TEST(CopyNoReplace, APartialCopyNeverCarriesTheRealName) {
    // The partial name stays in the same folder, gains a leading dot and trades its extension for
    // ".part", so it does not read as a capture.
    EXPECT_EQ(storage::PartialCopyName("/b/2024/0000123420240615103045.jpg"),
              "/b/2024/.0000123420240615103045.part");
    Sides s;
    WriteFileBytes(s.save.path() + kJune1, "x");
    // Already set when the copy starts: the call must give a non-empty result, its sign of
    // failure, and clean up its partial file.
    std::atomic<bool> stop{true};
    EXPECT_FALSE(
        storage::CopyFileNoReplace(s.save.path() + kJune1, s.backup.path() + "x.jpg", &stop).empty());
    EXPECT_TRUE(FilesBelow(s.backup.path()).empty());
}

namespace {

// What a restore makes of one entry of a hostile backup year folder.
enum class Outcome {
    kRestored,         // copied, listed, counted
    kRestoredDamaged,  // copied, listed, counted, and named as damaged
    kRefused,          // not copied, not listed, named among the failures
    kLeftAlone,        // not copied, not listed, not named: no capture of this restore
};

// How the entry is made in the backup's year folder.
enum class Make {
    kWholeJpeg,
    kCutJpeg,
    kText,
    kLinkToOutsideFile,
    kLinkToFolder,
    kDanglingLink,
    kFolder,
    kPipe
};

// `what` labels the trace; `name` is the entry's name in the backup's 2024 folder.
struct HostileEntry {
    const char* what;
    std::string name;
    Make make;
    Outcome outcome;
};

std::vector<HostileEntry> HostileEntries() {
    // 212 zeros and the 18 characters of time and extension. That is below the usual limit of 255
    // bytes, so the entry can be created and the restore has to refuse it.
    const std::string longName = std::string(212, '0') + "20240615103050.jpg";  // 230 characters
    // What separates refused from left alone: a refused entry resembles a capture of 2024 but has
    // a wrong name or is no regular file, and the user must hear of it. Another year, a folder or
    // notes.txt is no concern of this restore. The names differ in their seconds or their form, so
    // none can be mistaken for another in the messages.
    return {
        {"a whole still", "0000123420240615103000.jpg", Make::kWholeJpeg, Outcome::kRestored},
        {"a whole still named in upper case, as the grammar allows", "0000123420240615103001.JPG",
         Make::kWholeJpeg, Outcome::kRestored},
        {"a legacy six-digit name", "12345620240615103002.jpg", Make::kWholeJpeg, Outcome::kRestored},
        {"a cut-off still is kept, it may be the only copy", "0000123420240615103003.jpg", Make::kCutJpeg,
         Outcome::kRestoredDamaged},
        {"text under a still's name", "0000123420240615103004.jpg", Make::kText, Outcome::kRestoredDamaged},
        {"a link to a file outside", "0000123420240615103005.jpg", Make::kLinkToOutsideFile,
         Outcome::kRefused},
        {"a link to a folder", "0000123420240615103006.jpg", Make::kLinkToFolder, Outcome::kRefused},
        {"a dangling link", "0000123420240615103007.jpg", Make::kDanglingLink, Outcome::kRefused},
        {"a pipe, which a copy would wait on for ever", "0000123420240615103008.jpg", Make::kPipe,
         Outcome::kRefused},
        {"a name with a line break", "0000123420240615103009.jpg\n0000123420240615103010.jpg",
         Make::kWholeJpeg, Outcome::kRefused},
        {"a 230-character name", longName, Make::kWholeJpeg, Outcome::kRefused},
        {"a seven-digit ID", "000123420240615103011.jpg", Make::kWholeJpeg, Outcome::kRefused},
        {"a 13th month", "0000123420241315103012.jpg", Make::kWholeJpeg, Outcome::kRefused},
        {"a 61st second", "0000123420240615103061.jpg", Make::kWholeJpeg, Outcome::kRefused},
        {"something before the ID", "x0000123420240615103013.jpg", Make::kWholeJpeg, Outcome::kRefused},
        {"a suffix after the extension", "0000123420240615103014.jpg.exe", Make::kWholeJpeg,
         Outcome::kRefused},
        {"a capture of another year in this year's folder", "0000123420230615103015.jpg", Make::kWholeJpeg,
         Outcome::kLeftAlone},
        {"a folder with a capture's name", "0000123420240615103016.jpg", Make::kFolder, Outcome::kLeftAlone},
        {"a file that is no capture at all", "notes.txt", Make::kText, Outcome::kLeftAlone},
    };
}

// A real still (a camera's, with a large Exif block) and the same cut in half.
std::string WholeJpeg() {
    // The picture must be there: a missing file reads as an empty string, and the whole and the
    // cut entry would then be the same.
    return ReadFileBytes(TestDataPath("library_app1_before_frame_header.jpg"));
}

// Only WriteFileBytes creates the parent folder; links and pipes need it to exist. The list must
// therefore begin with an entry written as a file, as it does.
void MakeEntry(const std::string& path, Make make, const std::string& outside) {
    switch (make) {
        case Make::kWholeJpeg:
            WriteFileBytes(path, WholeJpeg());
            break;
        case Make::kCutJpeg:
            // The first half keeps the JPEG's beginning and loses its end, which makes it damaged,
            // not refused.
            WriteFileBytes(path, WholeJpeg().substr(0, WholeJpeg().size() / 2));
            break;
        case Make::kText:
            WriteFileBytes(path, "not a picture");
            break;
        case Make::kLinkToOutsideFile:
            fs::create_symlink(outside + "secret.jpg", path);
            break;
        case Make::kLinkToFolder:
            fs::create_directory_symlink(outside, path);
            break;
        case Make::kDanglingLink:
            // Nothing creates gone.jpg, so the link has no target.
            fs::create_symlink(outside + "gone.jpg", path);
            break;
        case Make::kFolder:
            fs::create_directories(path);
            break;
        case Make::kPipe:
            // ASSERT leaves only this helper, not the test, and needs a function returning void.
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            break;
    }
}

}  // namespace

TEST(Restore, TakesOnlyRegularFilesWithCaptureNamesAndNamesEveryOtherOneAndEveryDamagedOne) {
    Sides s;
    TempFolder outside;
    // A real picture, so a link that was followed would pass as a good capture and be noticed.
    WriteFileBytes(outside.path() + "secret.jpg", WholeJpeg());
    const std::vector<HostileEntry> entries = HostileEntries();
    for (const HostileEntry& e : entries)
        MakeEntry(s.backup.path() + "2024/" + e.name, e.make, outside.path());

    const std::string dataFile = s.data.path() + "Vistrel_data.txt";
    WriteFileBytes(dataFile, kLastYear + "\n");
    storage::FileIndex index(dataFile, s.save.path());
    TransferJob job = Job(s, "2024", index.DataLines());
    job.fileCapture = [&](const std::string& full) { return index.AppendCapture(full, 0); };
    TransferState state;
    storage::RestoreWorker(job, state);
    ASSERT_TRUE(state.WorkerDone);

    const Lines failures = state.Failures();
    const Lines damaged = state.Damaged();
    const std::string dataText = ReadFileBytes(dataFile);
    int restored = 0, refused = 0, damagedCount = 0;
    for (const HostileEntry& e : entries) {
        SCOPED_TRACE(e.what);
        const std::string local = s.save.path() + "2024/" + e.name;
        const bool copied = e.outcome == Outcome::kRestored || e.outcome == Outcome::kRestoredDamaged;
        struct stat st {};
        // lstat does not follow links, so a link placed on the local side would be found too, even
        // a dangling one.
        EXPECT_EQ(::lstat(local.c_str(), &st) == 0, copied);
        if (copied) {
            ++restored;
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(ReadFileBytes(local), ReadFileBytes(s.backup.path() + "2024/" + e.name));
            // The line break in the searched text makes the name end its line, so a longer name
            // does not count as a match.
            EXPECT_NE(dataText.find("2024/" + e.name + "\n"), std::string::npos);
        }
        // Named once, by its path, on one line: a line break in a name is shown escaped.
        std::string shown = s.backup.path() + "2024/" + e.name;
        // One break is enough, as the only such entry holds one: "...09.jpg", break, "0000..." is
        // looked for as "...09.jpg\x0a0000...".
        if (const auto lineBreak = shown.find('\n'); lineBreak != std::string::npos)
            shown.replace(lineBreak, 1, "\\x0a");
        const auto namesIt = [&](const std::string& f) { return f.find(shown) != std::string::npos; };
        const long named = std::count_if(failures.begin(), failures.end(), namesIt);
        EXPECT_EQ(named, e.outcome == Outcome::kRefused ? 1 : 0);
        refused += e.outcome == Outcome::kRefused;
        // Damaged() holds the bare local path, compared whole; a failure holds the backup path
        // inside a message, so it is searched for.
        const long namedDamaged = std::count(damaged.begin(), damaged.end(), local);
        EXPECT_EQ(namedDamaged, e.outcome == Outcome::kRestoredDamaged ? 1 : 0);
        damagedCount += e.outcome == Outcome::kRestoredDamaged;
    }
    // With the entries above: 5 restored, 2 of them damaged, 11 refused and 3 left alone. The
    // refused ones are missing from AllCount and appear in FailCount alone.
    EXPECT_EQ(state.CopyCount, restored);
    EXPECT_EQ(state.AllCount, restored);
    EXPECT_EQ(state.FailCount, refused);
    EXPECT_EQ(static_cast<int>(failures.size()), refused);
    EXPECT_EQ(state.DamagedCount, damagedCount);
    for (const std::string& f : failures) EXPECT_EQ(f.find('\n'), std::string::npos) << f;

    // The data file gained one line per restored capture and nothing else; every line of the remote list is
    // one capture name; nothing outside was touched.
    Lines gained = {kLastYear};
    for (const HostileEntry& e : entries)
        if (e.outcome == Outcome::kRestored || e.outcome == Outcome::kRestoredDamaged)
            gained.push_back(storage::RelativePathOf(s.save.path() + "2024/" + e.name));
    std::sort(gained.begin(), gained.end());
    EXPECT_EQ(storage_test::SortedLines(dataText), gained);
    // Splitting into lines hides whether the last one was ended, and an unended line would run
    // into the next capture appended.
    EXPECT_EQ(dataText.back(), '\n');
    for (const std::string& line : storage_test::SortedLines(ReadFileBytes(s.data.path() + "ymd_remote.txt")))
        EXPECT_TRUE(storage::ParseCaptureName(line).has_value()) << line;
    EXPECT_EQ(FilesBelow(outside.path()), Lines{"secret.jpg"});
    EXPECT_EQ(ReadFileBytes(outside.path() + "secret.jpg"), WholeJpeg());
}

TEST(Restore, NeverWritesThroughALinkOnTheLocalSide) {
    struct Row {
        const char* what;
        std::string linkAt;  // below the save folder
    };
    // The second name is what PartialCopyName makes of kJuly, so both places the copy touches are
    // covered.
    const Row rows[] = {
        {"a link in the capture's place", kJuly},
        {"a link at the name the copy is written under", "2024/.0000777720240701120000.part"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Sides s;
        TempFolder outside;
        WriteFileBytes(outside.path() + "victim", "untouched");
        WriteFileBytes(s.backup.path() + kJuly, "from the medium");
        // The year folder has to exist before a link can be put into it.
        fs::create_directories(s.save.path() + "2024");
        fs::create_symlink(outside.path() + "victim", s.save.path() + row.linkAt);
        std::vector<std::string> listed;
        TransferJob job = Job(s, "2024", {});
        job.fileCapture = [&](const std::string& full) {
            listed.push_back(full);
            return true;
        };
        TransferState state;
        storage::RestoreWorker(job, state);
        EXPECT_TRUE(state.WorkerDone);
        EXPECT_EQ(ReadFileBytes(outside.path() + "victim"), "untouched");
        // The link itself is neither followed, replaced nor removed.
        EXPECT_TRUE(fs::is_symlink(s.save.path() + row.linkAt));
        // Unlike a regular local file, a link in the capture's place is not taken for the capture,
        // so it is not listed.
        EXPECT_TRUE(listed.empty());
        EXPECT_EQ(state.CopyCount, 0);
        ASSERT_EQ(state.Failures().size(), 1u);
        // The failure names the capture's real path in both rows, even when the link sits at the
        // partial name.
        EXPECT_NE(state.Failures()[0].find(s.save.path() + kJuly), std::string::npos) << state.Failures()[0];
    }
}

TEST(Backup, TheCountOfCopiesOnTheMediumMovesDuringTheRun) {
    Sides s;
    Lines all;
    // From 10 to 29, so the seconds always have two digits: 20 valid names.
    for (int second = 10; second < 30; ++second) {
        const std::string rel = "2024/00001234202406151030" + std::to_string(second) + ".jpg";
        WriteFileBytes(s.save.path() + rel, "bytes of " + rel);
        all.push_back(rel);
    }
    TransferJob job = Job(s, "2024", all);
    TransferState state;
    // A clock that moves a second every time it is read: each reading is a moment of the run, at which the
    // count must be near the copies made and never above the copies that carry their real names.
    auto now = std::chrono::steady_clock::time_point{};
    struct Seen {
        int counted, named;
    };
    std::vector<Seen> seen;
    // Called by the worker whenever it wants the time, which makes it a probe into the running
    // copy: it notes the published count and the files present under their real names. It holds
    // references to locals, so they must outlive the run.
    job.clock = [&] {
        int named = 0;
        for (const std::string& rel : all) named += fs::exists(s.backup.path() + rel) ? 1 : 0;
        seen.push_back({state.CopyCount.load(), named});
        now += std::chrono::seconds(1);
        return now;
    };
    storage::BackupWorker(job, state);
    EXPECT_EQ(state.CopyCount, 20);
    // Without a single reading the loop below would check nothing and pass.
    ASSERT_FALSE(seen.empty());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(seen[i].counted, seen[i].named);  // counted only once complete under its name
        // A second after a copy was made it is counted: at the i-th reading, at least the copies made
        // before the reading one before it.
        EXPECT_GE(seen[i].counted, static_cast<int>(i) - 1);
    }
}
