#include "storage/backup.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "storage/capture_content.h"
#include "storage/capture_names.h"
#include "storage/copy_no_replace.h"
#include "storage/file_io.h"
#include "storage/folder_scan.h"
#include "storage/private_folder.h"

namespace storage {

namespace {

bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The folder part of a relative path "2024/…" joined to a root that ends with '/'. A year folder made in the
// save folder takes the save folder's mode, as the ones the program makes there do; one made in the backup
// folder takes the user's umask, as the other files there do.
enum class FolderKind { kBackup, kSaveFolder };
bool EnsureParentFolder(const std::string& fullPath, FolderKind kind, std::string& failure) {
    const auto slash = fullPath.rfind('/');
    if (slash == std::string::npos) return true;
    const std::string folder = fullPath.substr(0, slash);
    if (IsFolder(folder)) return true;
    if (kind == FolderKind::kSaveFolder ? CreateFolderLikeItsParent(folder)
                                        : ::mkdir(folder.c_str(), 0777) == 0 || IsFolder(folder))
        return true;
    failure = "cannot create the folder " + folder;
    return false;
}

// What a restore looks at in the backup's year folder: names that carry a still's or a recording's
// extension, in either case, anywhere. Those that are not capture names after all are refused and named,
// whatever their date; the rest of the folder is none of the restore's business.
bool LooksLikeCapture(std::string_view name) {
    for (std::string_view ext : {".jpg", ".wmv", ".JPG", ".WMV", ".avi", ".AVI"})
        if (name.find(ext) != std::string_view::npos) return true;
    return false;
}

// A path as one line of a report: a name from the medium may hold line breaks or other control bytes.
std::string Printable(std::string_view path) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

// Why a file of the backup is not taken, or "": it must be the medium's own regular file, never a link
// (which could name anything on this computer) nor a folder, device or pipe.
std::string RefusalOfSource(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return "cannot read, not restored: " + Printable(path);
    if (S_ISLNK(status.st_mode)) return "a link, not restored: " + Printable(path);
    if (!S_ISREG(status.st_mode)) return "not a file, not restored: " + Printable(path);
    return {};
}

// The scratch lists are rewritten by every restore and worthless after a crash: written beside their name
// and renamed, without waiting for the disk.
bool WriteScratchList(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    if (WriteWholeFile(temporary, text) && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

std::vector<std::string> LinesOf(const TransferJob& job) {
    return job.dataLines ? job.dataLines() : std::vector<std::string>{};
}

}  // namespace

void TransferState::Reset() {
    AllCount = 0;
    CopyCount = 0;
    FailCount = 0;
    StopRequested = false;
    WorkerDone = false;
    DamagedCount = 0;
    std::lock_guard lock(m_mutex);
    m_failures.clear();
    m_damaged.clear();
}

void TransferState::Count(std::atomic<int>& counter, int by) {
    counter += by;
    if (Counted) Counted();
}

void TransferState::AddFailure(std::string text) {
    {
        std::lock_guard lock(m_mutex);
        m_failures.push_back(std::move(text));
    }
    ++FailCount;
}

std::vector<std::string> TransferState::Failures() const {
    std::lock_guard lock(m_mutex);
    return m_failures;
}

void TransferState::AddDamaged(std::string path) {
    {
        std::lock_guard lock(m_mutex);
        m_damaged.push_back(std::move(path));
    }
    ++DamagedCount;
}

std::vector<std::string> TransferState::Damaged() const {
    std::lock_guard lock(m_mutex);
    return m_damaged;
}

bool MatchesPeriod(std::string_view line, std::string_view dateFilter) {
    if (line.size() < 18 || dateFilter.empty() || dateFilter.size() > 18) return false;
    return line.substr(line.size() - 18, dateFilter.size()) == dateFilter;
}

namespace {

using Clock = std::chrono::steady_clock;

// Copies waiting for their rename: synced together, since one sync of the file system costs about what one
// sync of a file does. A batch is closed at 256 copies, at 256 MB, or by the first copy that ends half a
// second or more after the batch began: the examiner watches the count of copies on the medium grow.
class PendingCopies {
public:
    PendingCopies(const std::string& backupFolder, TransferState& state,
                  const std::function<Clock::time_point()>& clock)
        : m_folder(backupFolder), m_state(state), m_clock(clock) {}

    void Add(std::string target, std::size_t bytes) {
        const Clock::time_point now = m_clock ? m_clock() : Clock::now();
        if (m_targets.empty()) m_opened = now;
        m_targets.push_back(std::move(target));
        m_bytes += bytes;
        if (m_targets.size() >= 256 || m_bytes >= (256u << 20) || now - m_opened >= kLongestWait) Commit();
    }

    // Makes the pending copies durable and gives them their real names.
    void Commit() {
        if (m_targets.empty()) return;
        const std::string synced = SyncFileSystemOf(m_folder);
        for (const std::string& target : m_targets) {
            if (!synced.empty()) {
                DiscardPartial(target);
                m_state.AddFailure(synced + " (" + target + ")");
                continue;
            }
            const std::string failure = CommitPartial(target);
            if (failure.empty()) {
                m_state.Count(m_state.CopyCount);
            } else {
                m_state.AddFailure(failure);
            }
        }
        m_targets.clear();
        m_bytes = 0;
    }

private:
    static constexpr auto kLongestWait = std::chrono::milliseconds(500);

    std::string m_folder;
    TransferState& m_state;
    const std::function<Clock::time_point()>& m_clock;
    std::vector<std::string> m_targets;
    std::size_t m_bytes = 0;
    Clock::time_point m_opened;
};

}  // namespace

void BackupWorker(const TransferJob& job, TransferState& state) {
    state.AllCount = 0;
    state.CopyCount = 0;
    PendingCopies pending(job.backupFolder, state, job.clock);
    // The names each backup folder holds, listed once: a run with little to copy reads each folder once
    // instead of asking for every file.
    std::unordered_map<std::string, std::unordered_set<std::string>> present;
    for (const std::string& line : LinesOf(job)) {
        if (state.StopRequested) break;
        if (!MatchesPeriod(line, job.dateFilter)) continue;
        state.Count(state.AllCount);
        const std::string source = job.saveFolder + line;
        const std::string target = job.backupFolder + "/" + line;
        const auto slash = target.rfind('/');
        const std::string folder = target.substr(0, slash + 1);
        auto listed = present.find(folder);
        if (listed == present.end()) {
            std::vector<FolderEntry> entries;
            ListFolder(folder, entries);
            std::unordered_set<std::string> names;
            for (FolderEntry& e : entries) names.insert(std::move(e.name));
            listed = present.emplace(folder, std::move(names)).first;
        }
        // Whatever is already there under that name is the backup's: never copied over. (The copy looks
        // again right before it writes.)
        if (listed->second.count(target.substr(slash + 1)) != 0) continue;
        std::string failure;
        if (EnsureParentFolder(target, FolderKind::kBackup, failure))
            failure = CopyToPartial(source, target, &state.StopRequested);
        if (failure.empty()) {
            struct stat st {};
            pending.Add(target, ::stat(source.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0);
        } else if (!state.StopRequested) {
            state.AddFailure(failure);
        }
    }
    pending.Commit();  // complete copies keep their place even after a stop
    state.WorkerDone = true;
}

void RestoreWorker(const TransferJob& job, TransferState& state) {
    state.AllCount = 0;
    state.CopyCount = 0;
    const std::string year = job.dateFilter.substr(0, 4);
    const std::string remoteFolder = job.backupFolder + "/" + year + "/";

    // The backup's captures of the period; a missing year folder lists nothing.
    std::vector<FolderEntry> entries;
    ListFolder(remoteFolder, entries);
    std::sort(entries.begin(), entries.end(),  // the order of a listing is the file system's
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    std::vector<std::string> remote;
    std::string remoteText;
    for (const FolderEntry& e : entries) {
        if (!LooksLikeCapture(e.name)) continue;
        const std::string path = remoteFolder + e.name;
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) continue;  // never a capture
        const std::string relative = year + "/" + e.name;
        if (!ParseCaptureName(relative)) {
            state.AddFailure("not a capture name, not restored: " + Printable(path));
            continue;
        }
        if (!MatchesPeriod(e.name, job.dateFilter)) continue;
        const std::string refusal = RefusalOfSource(path);
        if (!refusal.empty()) {
            state.AddFailure(refusal);
            continue;
        }
        remote.push_back(relative);
        remoteText += relative + "\n";
    }
    if (!WriteScratchList(job.dataFolder + kRemoteListName, remoteText)) {
        if (job.message) job.message(std::string(kRemoteListName) + "がオープンできません");
        return;
    }
    state.AllCount = 0;
    state.Count(state.AllCount, static_cast<int>(remote.size()));

    std::unordered_set<std::string> local;
    std::string localText;
    for (const std::string& line : LinesOf(job)) {
        if (!MatchesPeriod(line, job.dateFilter)) continue;
        localText += line + "\n";
        local.insert(line);
    }
    if (!WriteScratchList(job.dataFolder + kLocalListName, localText)) {
        if (job.message) job.message(std::string(kLocalListName) + "がオープンできません");
        return;
    }

    state.AllCount = 0;
    state.CopyCount = 0;
    for (const std::string& line : remote) {
        state.Count(state.AllCount);
        if (state.StopRequested) break;
        if (local.count(line) != 0) continue;
        const std::string source = job.backupFolder + "/" + line;
        const std::string target = job.saveFolder + line;
        struct stat here {};
        if (::lstat(target.c_str(), &here) == 0) {
            if (S_ISLNK(here.st_mode)) {
                state.AddFailure("a link stands in its place, not restored: " + target);
                continue;
            }
            // The file is here already but the data file lost it: list it, never replace it.
            if (job.fileCapture && !job.fileCapture(target)) state.AddFailure("cannot list " + target);
            continue;
        }
        // Looked at again right before the copy: the listing may be minutes old.
        std::string failure = RefusalOfSource(source);
        if (failure.empty() && ::lstat(PartialCopyName(target).c_str(), &here) == 0 && S_ISLNK(here.st_mode))
            failure = "a link stands at " + PartialCopyName(target) + ", not restored: " + target;
        if (failure.empty() && EnsureParentFolder(target, FolderKind::kSaveFolder, failure))
            failure = CopyFileNoReplace(source, target, &state.StopRequested);
        if (!failure.empty()) {
            if (!state.StopRequested) state.AddFailure(failure);
            continue;
        }
        if (!CaptureContentLooksWhole(target)) state.AddDamaged(target);
        if (job.fileCapture && !job.fileCapture(target)) {
            state.AddFailure("restored but not listed: " + target);
            continue;
        }
        state.Count(state.CopyCount);
    }
    state.WorkerDone = true;
}

}  // namespace storage
