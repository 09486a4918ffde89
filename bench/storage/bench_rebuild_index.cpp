// Rebuilding the data file at start-up scans the whole capture tree; a clinic with years of captures
// waits for it before the first patient. Compared with `find DIR -type f` on the same tree.
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

#include "bench_common.h"
#include "storage/file_index.h"

namespace {

constexpr int kCaptures = 200000;
constexpr int kFirstYear = 2007;
constexpr int kYears = 20;

// Writes kCaptures empty files named by ID and time stamp. Captures 50000 apart share ID and year
// but differ in month or day, so no name repeats and main can expect exactly kCaptures lines. For
// example, i = 1 gives 2008/0000792020080202010001.jpg.
bool MakeTree(const std::string& saveFolder) {
    std::filesystem::create_directories(saveFolder);
    for (int i = 0; i < kCaptures; ++i) {
        const int year = kFirstYear + i % kYears;
        // The product is int and reaches 1583792081 at the last capture; a kCaptures above about
        // 271000 would overflow it.
        const int id = (i * 7919) % 50000 + 1;
        const char* extension = i % 10 == 0 ? ".wmv" : ".jpg";
        char path[512];
        std::snprintf(path, sizeof path, "%s%d", saveFolder.c_str(), year);
        // The first kYears rounds meet each year once, so a folder exists before its first file is
        // opened.
        if (i < kYears) std::filesystem::create_directory(path);
        std::snprintf(path, sizeof path, "%s%d/%08d%d%02d%02d%02d%02d%02d%s", saveFolder.c_str(), year, id,
                      year, i % 12 + 1, i % 28 + 1, i % 24, i / 24 % 60, i % 60, extension);
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        ::close(fd);
    }
    return true;
}

}  // namespace

int main() {
    ScratchFolder scratch;
    if (scratch.path().empty()) return 1;
    const std::string saveFolder = scratch.path() + "gazou/";
    std::printf("bench_rebuild_index: generating %d captures in %d year folders...\n", kCaptures, kYears);
    if (!MakeTree(saveFolder)) {
        std::fprintf(stderr, "bench_rebuild_index: cannot create the tree\n");
        return 1;
    }

    storage::FileIndex index(scratch.path() + "Vistrel_data.txt", saveFolder);
    // The listing goes beside the tree, not into it, so it adds no file to either scan.
    const std::string findCommand = "find '" + saveFolder + "' -type f > '" + scratch.path() + "find.txt'";
    int lines = 0;
    // Warm the directory cache once for both.
    RunShell(findCommand);
    lines = index.RebuildIndex().captures;

    constexpr int kRuns = 5;
    bool findOk = true;
    // RunShell stands left of && so that find still runs, and is timed, after an earlier failure.
    const double findMs = BestMillis(kRuns, [&] { findOk = RunShell(findCommand) && findOk; });
    const double rebuildMs = BestMillis(kRuns, [&] { lines = index.RebuildIndex().captures; });

    std::printf("RebuildIndex: %d lines, best of %d: %.1f ms\n", lines, kRuns, rebuildMs);
    std::printf("find -type f (output to a file), best of %d: %.1f ms%s\n", kRuns, findMs,
                findOk ? "" : " (failed)");
    std::printf("ratio RebuildIndex / find = %.2fx (goal <= 1.0x)\n", rebuildMs / findMs);
    // A wrong count or a failed find fails the run; a missed ratio goal is just printed.
    return lines == kCaptures && findOk ? 0 : 1;
}
