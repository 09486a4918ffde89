#include "storage/shutdown_cleanup.h"

#include "storage/capture_names.h"
#include "storage/desktop.h"
#include "storage/file_index.h"

namespace storage {

int DiscardTemporaryRecordings(const FileIndex& index, Desktop& desktop) {
    const std::string saveFolder = index.SaveFolder();
    int discarded = 0;
    for (const std::string& line : index.TemporaryRecordingLines()) {
        const std::string fullPath = saveFolder + line;
        if (!CaptureExists(fullPath)) {
            desktop.ShowMessage("? at del21xx_datafile");
            continue;
        }
        if (RecycleCapture(fullPath, desktop)) ++discarded;
    }
    return discarded;
}

}  // namespace storage
