#pragma once

#include <string>

namespace storage {

// Services storage needs from the desktop: implemented by the platform layer, and by fakes in tests.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool MoveToTrash(const std::string& path) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

// Moves one capture to the trash. On failure (for example the file is open elsewhere) shows
// "<path> can't be deleted." and returns false; the data file is not touched either way.
bool RecycleCapture(const std::string& path, Desktop& desktop);

}  // namespace storage
