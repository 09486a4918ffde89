#pragma once

// What a copy cut short leaves behind. A trim, a re-stamp, a restore or a backup writes its file under a
// partial name beside the target and renames it when complete; a kill or a power cut in the middle leaves
// the partial file, which no later run lists, reuses or removes. At start-up they are removed: only names
// the program itself gives such files, only regular files, only in the year folders of the save folder and
// of the backup folder, and never through a link.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

enum class PartialSide {
    kSaveFolder,  // captures are trimmed, re-stamped, copied and restored here
    kBackup,      // only backup copies are written here
};

// True when `name`, found in the year folder named `yearFolder` ("2024") on that side, is the partial name
// one of the program's writes gives a capture of that folder: PartialCopyName (backup and restore) and,
// below the save folder, PartialPathFor with the partial extensions of the trim, the re-stamp of a
// recording, the MP4 export, and the plain copies (a still's re-stamp, a kept or filed copy).
bool IsLeftoverPartialName(std::string_view yearFolder, std::string_view name, PartialSide side);

struct PartialCleanup {
    std::vector<std::string> removed;  // full paths
    std::vector<std::string> failed;   // "<full path>: <reason>"
};

// Removes every leftover partial file from the year folders (four-digit names, not links) directly below
// the save folder and the backup folder. An empty folder is skipped; so is one that cannot be read.
PartialCleanup RemoveLeftoverPartials(const std::string& saveFolder, const std::string& backupFolder);

// One line per removed file, and per file that could not be removed, to `out`.
void ReportLeftoverPartials(const PartialCleanup& cleanup, std::FILE* out);

// The start-up call: removes and reports on stderr.
void CleanUpLeftoverPartials(const std::string& saveFolder, const std::string& backupFolder);

}  // namespace storage
