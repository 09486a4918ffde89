// Backup and restore of a year. A first backup of a year's stills to an empty folder on the same disk,
// against `cp -r --preserve=timestamps` of the same files (floor 1.2x, goal 1.0x); a second backup with
// nothing to copy, against `rsync -a --ignore-existing` (or `find` where rsync is absent; goal <= 0.5x);
// and a restore of 20,000 remote against 20,000 local entries with nothing to copy (goal under 0.1 s).
// VISTREL_BENCH_BACKUP_FILES sets the number of stills (default 5000 of 300 kB: about 1.5 GB).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_common.h"
#include "storage/backup.h"

namespace {

std::string Name(int i) {
    char name[64];
    std::snprintf(name, sizeof name, "2024/%08d2024%02d%02d%02d%02d%02d.jpg", i % 9000 + 1, i % 12 + 1,
                  i % 28 + 1, i / 3600 % 24, i / 60 % 60, i % 60);
    return name;
}

bool MakeStills(const std::string& saveFolder, int count, std::size_t size, std::vector<std::string>& lines) {
    std::filesystem::create_directories(saveFolder + "2024");
    std::string bytes(size, '\0');
    for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>((k * 2654435761u) >> 13);
    for (int i = 0; i < count; ++i) {
        lines.push_back(Name(i));
        const int fd = ::open((saveFolder + lines.back()).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        bytes[0] = static_cast<char>(i);
        const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(fd);
        if (!ok) return false;
    }
    return true;
}

double Millis(const std::function<void()>& work) {
    return BestMillis(1, work);
}

}  // namespace

int main() {
    const char* env = std::getenv("VISTREL_BENCH_BACKUP_FILES");
    const int count = env != nullptr ? std::atoi(env) : 5000;
    ScratchFolder scratch;
    if (scratch.path().empty() || count <= 0) return 1;
    const std::string save = scratch.path() + "gazou/";
    std::vector<std::string> lines;
    std::printf("bench_backup: writing %d stills of 300 kB...\n", count);
    if (!MakeStills(save, count, 300 * 1024, lines)) {
        std::fprintf(stderr, "bench_backup: cannot write the stills\n");
        return 1;
    }
    ::sync();

    storage::TransferJob job;
    job.saveFolder = save;
    job.backupFolder = scratch.path() + "backup";
    job.dataFolder = scratch.path();
    job.dateFilter = "2024";
    job.dataLines = [&] { return lines; };
    std::filesystem::create_directories(job.backupFolder + "/2024");
    storage::TransferState state;

    const std::string cpTarget = scratch.path() + "cp";
    const double cpMs = Millis([&] {
        RunShell("cp -r --preserve=timestamps '" + save + "' '" + cpTarget + "'");
        ::sync();
    });
    const double backupMs = Millis([&] {
        storage::BackupWorker(job, state);
        ::sync();
    });
    const bool copiedAll = state.CopyCount == count && state.FailCount == 0;
    std::printf(
        "first backup: %d copied, %.0f ms; cp -r --preserve=timestamps: %.0f ms; ratio %.2fx (floor 1.2x, "
        "goal 1.0x)\n",
        state.CopyCount.load(), backupMs, cpMs, backupMs / cpMs);

    const bool haveRsync = RunShell("command -v rsync > /dev/null");
    const std::string peer = haveRsync ? "rsync -a --ignore-existing '" + save + "' '" + cpTarget + "/'"
                                       : "find '" + cpTarget + "' -type f > /dev/null";
    state.Reset();
    const double secondMs = BestMillis(3, [&] { storage::BackupWorker(job, state); });
    const double peerMs = BestMillis(3, [&] { RunShell(peer); });
    std::printf("second backup: %d copied, %.1f ms; %s: %.1f ms; ratio %.2fx (goal <= 0.5x)\n",
                state.CopyCount.load(), secondMs, haveRsync ? "rsync -a --ignore-existing" : "find", peerMs,
                secondMs / peerMs);

    // Restore with nothing to copy: 20,000 remote names, all listed locally.
    const std::string remote = scratch.path() + "remote";
    std::filesystem::create_directories(remote + "/2024");
    std::vector<std::string> listed;
    for (int i = 0; i < 20000; ++i) {
        listed.push_back(Name(i + 100000));
        const int fd = ::open((remote + "/" + listed.back()).c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd >= 0) ::close(fd);
    }
    storage::TransferJob restore = job;
    restore.backupFolder = remote;
    restore.dataLines = [&] { return listed; };
    state.Reset();
    const double restoreMs = BestMillis(3, [&] { storage::RestoreWorker(restore, state); });
    std::printf("restore of 20000 against 20000 with nothing to copy: %d restored, %.1f ms (goal < 100 ms)\n",
                state.CopyCount.load(), restoreMs);
    return copiedAll && state.CopyCount == 0 ? 0 : 1;
}
