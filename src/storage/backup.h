#pragma once

// Backup and restore of one period (a year, a month or a day) between the save folder (the local side) and
// the backup folder (the remote side). Both workers run on a worker thread and share their progress with the
// progress dialog through TransferState. Neither ever deletes or replaces a file on the other side.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

// Progress and requests shared by the dialog (user-interface thread) and one worker.
class TransferState {
public:
    std::atomic<int> AllCount{0};
    std::atomic<int> CopyCount{0};
    std::atomic<int> FailCount{0};
    std::atomic<bool> StopRequested{false};
    std::atomic<bool> WorkerDone{false};  // the worker went through to its end (or stopped on request)

    void Reset();  // before a run: counters 0, flags clear, failures forgotten
    void AddFailure(std::string text);
    std::vector<std::string> Failures() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_failures;
};

struct TransferJob {
    std::string saveFolder;    // ends with '/'
    std::string backupFolder;  // without a trailing '/'
    std::string dataFolder;    // ends with '/': the scratch lists go here
    std::string dateFilter;    // 2024, 202406 or 20240615
    // The data file's lines (line ends removed), read when the worker starts.
    std::function<std::vector<std::string>()> dataLines;
    // Restore: enters a restored capture (its full path below the save folder) in the data file; false
    // when it could not be listed.
    std::function<bool(const std::string& fullPath)> fileCapture;
    // A message for the examiner (the scratch lists cannot be written).
    std::function<void(const std::string& text)> message;
};

// The date of a capture name or relative path is the eight characters that begin 18 before its end; a line
// matches the period when they begin with the filter. Lines shorter than 18 never match.
bool MatchesPeriod(std::string_view line, std::string_view dateFilter);

// Copies every data-file entry of the period that the backup lacks to the backup folder. AllCount counts
// the entries of the period, CopyCount the completed copies, FailCount the failed ones (each also in
// Failures). The stop request is looked at before each line.
void BackupWorker(const TransferJob& job, TransferState& state);

// Lists the backup's year folder into ymd_remote.txt, the data file's entries of the period into
// ymd_local.txt, and brings back every listed remote capture that the data file lacks: the local year
// folder is created when missing, the file copied, and only then is the capture entered in the data file.
// A local file of that name is never replaced. When a scratch list cannot be written, the message says so
// and the worker ends without WorkerDone.
void RestoreWorker(const TransferJob& job, TransferState& state);

// Names of the scratch lists in the data folder.
inline constexpr const char* kRemoteListName = "ymd_remote.txt";
inline constexpr const char* kLocalListName = "ymd_local.txt";

}  // namespace storage
