/*
 * Tells the user when a capture could not be moved to the trash.
 */
#include "storage/desktop.h"

namespace storage {

bool RecycleCapture(const std::string& path, Desktop& desktop) {
    if (desktop.MoveToTrash(path)) return true;
    desktop.ShowMessage(path + " can't be deleted.");
    return false;
}

}  // namespace storage
