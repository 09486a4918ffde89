#include "storage/shutdown_cleanup.h"

#include <sys/stat.h>

#include "storage/capture_names.h"
#include "storage/desktop.h"
#include "storage/file_index.h"

namespace storage {
namespace {

// The trash takes whatever path it is given, folders included; only a plain file of the recording's own
// name may go. A link could point anywhere, a folder could hold a year of captures.
bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

int DiscardTemporaryRecordings(const FileIndex& index, Desktop& desktop) {
    const std::string saveFolder = index.SaveFolder();
    int discarded = 0;
    for (const std::string& line : index.TemporaryRecordingLines()) {
        const std::string fullPath = saveFolder + line;
        if (!CaptureExists(fullPath) || !IsRegularFile(fullPath)) {
            desktop.ShowMessage("? at del21xx_datafile");
            continue;
        }
        if (RecycleCapture(fullPath, desktop)) ++discarded;
    }
    return discarded;
}

}  // namespace storage
