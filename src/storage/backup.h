#pragma once

// Backup and restore of one period (a year, a month or a day) between the save folder (the local side) and
// the backup folder (the remote side). Both workers run on a worker thread and share their progress with the
// progress dialog through TransferState. Neither ever deletes or replaces a file on the other side.

#include <atomic>
#include <chrono>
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
    std::atomic<int> DamagedCount{0};  // restored all the same: it may be the only copy
    std::atomic<bool> StopRequested{false};
    std::atomic<bool> WorkerDone{false};  // the worker went through to its end (or stopped on request)

    // Called on the worker each time AllCount or CopyCount moved on (the progress dialog shows them); set
    // before the worker starts, never waiting for anyone. Empty: nothing is told.
    std::function<void()> Counted;

    void Reset();  // before a run: counters 0, flags clear, failures forgotten
    void Count(std::atomic<int>& counter, int by = 1);  // moves a counter on and tells Counted
    void AddFailure(std::string text);
    std::vector<std::string> Failures() const;
    void AddDamaged(std::string path);
    std::vector<std::string> Damaged() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_failures;
    std::vector<std::string> m_damaged;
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
    // The time the backup's batches of copies are measured by; empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

// The date of a capture name or relative path is the eight characters that begin 18 before its end; a line
// matches the period when they begin with the filter. Lines shorter than 18 never match.
bool MatchesPeriod(std::string_view line, std::string_view dateFilter);

// Copies every data-file entry of the period that the backup lacks to the backup folder. AllCount counts
// the entries of the period, CopyCount the completed copies, FailCount the failed ones (each also in
// Failures). Copies are made permanent on the medium in batches, and the first copy that ends half a
// second or more after its batch began closes it, so CopyCount moves during a run and counts only copies
// that are complete on the medium. The stop request is looked at before each line.
void BackupWorker(const TransferJob& job, TransferState& state);

// Lists the backup's year folder into ymd_remote.txt, the data file's entries of the period into
// ymd_local.txt, and brings back every listed remote capture that the data file lacks: the local year
// folder is created when missing, the file copied, and only then is the capture entered in the data file.
// A local file of that name is never replaced. When a scratch list cannot be written, the message says so
// and the worker ends without WorkerDone.
//
// The backup medium is not trusted. A name that carries a capture's extension but is not wholly a capture
// name (ParseCaptureName) is refused; of the captures of the period only regular files are taken, never a
// link, a folder excepted silently. Every refused entry and every copy that fails is named in Failures,
// one line each. Nothing is written where a link stands on the local side. A restored still that is not a
// whole JPEG, or a recording that does not begin as one, stays restored (it may be the only copy) and is
// counted in DamagedCount and named in Damaged.
void RestoreWorker(const TransferJob& job, TransferState& state);

// Names of the scratch lists in the data folder.
inline constexpr const char* kRemoteListName = "ymd_remote.txt";
inline constexpr const char* kLocalListName = "ymd_local.txt";

}  // namespace storage
