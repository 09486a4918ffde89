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

#include "storage/copy_no_replace.h"
#include "storage/file_index.h"
#include "storage/temp_folder.h"
#include "storage/text_helpers.h"

using storage::TransferJob;
using storage::TransferState;
using storage_test::Lines;

namespace fs = std::filesystem;

namespace {

// A line is the year folder, the ID, fourteen digits of date and time, and the extension:
// 00001234, 20240615, 103045 here. Expected lists and counts in the tests below depend on these
// dates, so changing one shifts several results.
const std::string kJune1 = "2024/0000123420240615103045.jpg";
const std::string kJune2 = "2024/0000123420240616090000.wmv";
const std::string kJuly = "2024/0000777720240701120000.jpg";
const std::string kTemporary = "2024/0000123421240615103000.wmv";  // the examination's recording: 2124
const std::string kLastYear = "2023/0000123420231231235959.jpg";

// Three separate folders, so that a file written to the wrong side shows up. The paths end in a
// slash, as the tests append relative names directly; backupRoot cuts that slash off for the job.
struct Sides {
    TempFolder save, backup, data;
    std::string backupRoot() const { return backup.path().substr(0, backup.path().size() - 1); }
};

// The lines are copied into the callback, so a job stays valid after the caller's list is gone.
// fileCapture and message are left unset; a restore test that expects a listing or a message must
// set them.
TransferJob Job(const Sides& s, const std::string& period, const Lines& dataLines) {
    TransferJob job;
    job.saveFolder = s.save.path();
    job.backupFolder = s.backupRoot();
    job.dataFolder = s.data.path();
    job.dateFilter = period;
    job.dataLines = [dataLines] { return dataLines; };
    return job;
}

// Returns -1 when the file cannot be read, so two missing files would compare equal. Check that
// the file is there first, as the backup test does by comparing its bytes.
long long MtimeNs(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
}

void SetMtime(const std::string& path, long long seconds) {
    const struct timespec t[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), t, 0);
}

// Every file below a folder, relative, sorted: nothing but the expected files (no partial copies).
Lines FilesBelow(const std::string& root) {
    // The iterator also returns names that begin with a dot, so a leftover partial copy makes a
    // comparison fail. Folders are left out: an empty year folder goes unnoticed.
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
    // The date field fits a start 18 characters before the end, fourteen digits and a
    // four-character extension. That is why a six-digit legacy ID matches as well as an
    // eight-digit one, with or without the year folder, and why the 16-character line cannot
    // match.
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
        // New folders for each row: copies left by the year's run would make the month's and the
        // day's runs copy nothing.
        Sides s;
        const Lines all = {kJune1, kJune2, kJuly, kTemporary, kLastYear};
        for (const std::string& rel : all) {
            WriteFileBytes(s.save.path() + rel, "bytes of " + rel);
            // A fixed time in the past, so that a copy stamped with the moment of copying would
            // differ from its source.
            SetMtime(s.save.path() + rel, 1718444000);
        }
        TransferState state;
        storage::BackupWorker(Job(s, row.period, all), state);
        EXPECT_TRUE(state.WorkerDone);
        // For 2024 three of the five lines count: kTemporary carries 2124 and kLastYear 2023. The
        // same numbers must show in AllCount and CopyCount on a first run without failures.
        EXPECT_EQ(state.AllCount, static_cast<int>(row.copied.size()));
        EXPECT_EQ(state.CopyCount, static_cast<int>(row.copied.size()));
        EXPECT_EQ(state.FailCount, 0);
        Lines expected = row.copied;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesBelow(s.backup.path()), expected);
        for (const std::string& rel : row.copied) {
            EXPECT_EQ(ReadFileBytes(s.backup.path() + rel), "bytes of " + rel);
            EXPECT_EQ(MtimeNs(s.backup.path() + rel), MtimeNs(s.save.path() + rel));
        }

        // Without Reset the counts of the first run would still stand. AllCount is full again
        // while CopyCount is 0, so AllCount counts the period's lines and not the copies made.
        state.Reset();
        storage::BackupWorker(Job(s, row.period, all), state);
        EXPECT_EQ(state.AllCount, static_cast<int>(row.copied.size()));
        EXPECT_EQ(state.CopyCount, 0);
    }
}

TEST(Backup, AFailedCopyIsNotCountedIsReportedAndIsCopiedByTheNextRun) {
    Sides s;
    WriteFileBytes(s.save.path() + kJune1, "one");
    // kJuly is listed but its file is not there (yet).
    TransferState state;
    // One line can be copied and the other has no source file. The failure must neither stop the
    // run nor enter CopyCount: 2 lines, 1 copied, 1 failed.
    storage::BackupWorker(Job(s, "2024", {kJune1, kJuly}), state);
    EXPECT_TRUE(state.WorkerDone);
    EXPECT_EQ(state.AllCount, 2);
    EXPECT_EQ(state.CopyCount, 1);
    EXPECT_EQ(state.FailCount, 1);
    ASSERT_EQ(state.Failures().size(), 1u);
    EXPECT_NE(state.Failures()[0].find(s.save.path() + kJuly), std::string::npos) << state.Failures()[0];
    // The failed capture may leave nothing under its name, not even an empty file, because the
    // next run would take that for a finished copy and skip it.
    EXPECT_EQ(FilesBelow(s.backup.path()), Lines{kJune1});

    WriteFileBytes(s.save.path() + kJuly, "two");
    state.Reset();
    storage::BackupWorker(Job(s, "2024", {kJune1, kJuly}), state);
    // Only kJuly is copied now; kJune1 is already in the backup and does not count again.
    EXPECT_EQ(state.CopyCount, 1);
    EXPECT_EQ(state.FailCount, 0);
    EXPECT_EQ(ReadFileBytes(s.backup.path() + kJuly), "two");
}

// Different bytes on the two sides make a replacement visible. The second name differs only in its
// upper-case extension, which must not hide the existing file from the check.
TEST(Backup, NothingOnTheBackupSideIsEverReplaced) {
    Sides s;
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
    // The request stands before the worker starts. AllCount 0 shows that it is looked at before a
    // line is even counted, and WorkerDone is still set, as whoever waits for the end needs it
    // after a stop too.
    state.StopRequested = true;
    storage::BackupWorker(Job(s, "2024", {kJune1}), state);
    EXPECT_TRUE(state.WorkerDone);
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
    // kLastYear is listed but lies outside the period: it must survive in the data file and stay
    // out of ymd_local.txt.
    WriteFileBytes(dataFile, kJune1 + "\n" + kJune2 + "\n" + kLastYear + "\n");
    storage::FileIndex index(dataFile, s.save.path());
    TransferJob job = Job(s, "2024", index.DataLines());
    // The check runs at the moment of listing, so it proves the order: copy first, then the line
    // in the data file. The other way round, a failed copy would leave a line without a file.
    job.fileCapture = [&](const std::string& full) {
        EXPECT_TRUE(fs::exists(full)) << "listed before its file is there: " << full;
        return index.AppendCapture(full, 0);
    };
    TransferState state;
    storage::RestoreWorker(job, state);
    EXPECT_TRUE(state.WorkerDone);
    // Three backup files fall in 2024; the recording dated 2124 does not. Only kJuly is copied,
    // because the comparison is with the lines of the data file: kJune2 is listed there and so is
    // not brought back, though its file is gone.
    EXPECT_EQ(state.AllCount, 3);
    EXPECT_EQ(state.CopyCount, 1);
    EXPECT_EQ(state.FailCount, 0);
    EXPECT_EQ(FilesBelow(s.save.path()), Lines{kJuly});
    EXPECT_EQ(ReadFileBytes(s.save.path() + kJuly), "backup of " + kJuly);
    // The new line goes to the end and the earlier lines keep their order.
    EXPECT_EQ(ReadFileBytes(dataFile), kJune1 + "\n" + kJune2 + "\n" + kLastYear + "\n" + kJuly + "\n");
    // The remote list comes from reading a folder, whose order is not fixed, so it is sorted
    // before comparing. The local list follows the data file and is compared as it stands.
    EXPECT_EQ(storage_test::SortedLines(ReadFileBytes(s.data.path() + "ymd_remote.txt")),
              (Lines{kJune1, kJune2, kJuly}));
    EXPECT_EQ(ReadFileBytes(s.data.path() + "ymd_local.txt"), kJune1 + "\n" + kJune2 + "\n");
}

TEST(Restore, ACopyThatFailsIsNotListedAndIsReported) {
    Sides s;
    WriteFileBytes(s.backup.path() + kJuly, "backup");
    // A plain file named 2024 keeps the year folder from being created. Unlike withdrawn
    // permissions, this makes the copy fail for every user, root included.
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
    // The callback would have accepted the capture, so an empty list shows that it was not called
    // for the failed copy.
    EXPECT_TRUE(listed.empty());
}

TEST(Restore, ALocalFileIsNeverReplacedOnlyListed) {
    Sides s;
    WriteFileBytes(s.backup.path() + kJuly, "backup");
    WriteFileBytes(s.save.path() + kJuly, "local");
    std::vector<std::string> listed;
    // The data file lists nothing, so the capture counts as lacking although its file is there. It
    // is handed to fileCapture without a copy, and CopyCount stays 0.
    TransferJob job = Job(s, "2024", {});
    job.fileCapture = [&](const std::string& full) {
        listed.push_back(full);
        return true;
    };
    TransferState state;
    storage::RestoreWorker(job, state);
    EXPECT_EQ(ReadFileBytes(s.save.path() + kJuly), "local");
    EXPECT_EQ(state.CopyCount, 0);
    EXPECT_EQ(listed, std::vector<std::string>{s.save.path() + kJuly});
}

TEST(Restore, ScratchListsThatCannotBeWrittenEndTheWorkerWithItsMessage) {
    Sides s;
    WriteFileBytes(s.backup.path() + kJuly, "backup");
    TransferJob job = Job(s, "2024", {});
    // The folder for the two scratch lists does not exist, so the first of them cannot be opened.
    job.dataFolder = s.data.path() + "missing/";
    std::vector<std::string> messages;
    job.message = [&](const std::string& text) { messages.push_back(text); };
    TransferState state;
    storage::RestoreWorker(job, state);
    // Unlike a failed copy, which is counted while the worker runs on to WorkerDone, this ends the
    // run early: the flag stays false and nothing has been copied.
    EXPECT_FALSE(state.WorkerDone);
    EXPECT_EQ(messages, std::vector<std::string>{"ymd_remote.txtがオープンできません"});
    EXPECT_FALSE(fs::exists(s.save.path() + kJuly));
}

TEST(Restore, NoBackupYearFolderRestoresNothingAndEnds) {
    Sides s;
    TransferState state;
    // A listed capture without a backup file adds nothing to AllCount, since restore counts what
    // it finds on the backup side.
    storage::RestoreWorker(Job(s, "2024", {kJune1}), state);
    EXPECT_TRUE(state.WorkerDone);
    EXPECT_EQ(state.AllCount, 0);
    EXPECT_EQ(state.CopyCount, 0);
}

// The partial name sits in the same folder as the final one, with a dot in front and .part in
// place of the extension, so an interrupted copy is not mistaken for a capture.
TEST(CopyNoReplace, APartialCopyNeverCarriesTheRealName) {
    EXPECT_EQ(storage::PartialCopyName("/b/2024/0000123420240615103045.jpg"),
              "/b/2024/.0000123420240615103045.part");
    Sides s;
    WriteFileBytes(s.save.path() + kJune1, "x");
    std::atomic<bool> stop{true};
    // An empty text would mean success; with the stop flag already set the copy must return a
    // reason and leave no partial file behind.
    EXPECT_FALSE(
        storage::CopyFileNoReplace(s.save.path() + kJune1, s.backup.path() + "x.jpg", &stop).empty());
    EXPECT_TRUE(FilesBelow(s.backup.path()).empty());
}
