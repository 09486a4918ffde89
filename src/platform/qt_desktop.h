#pragma once

#include <string>

#include "storage/desktop.h"

namespace platform {

// The desktop services of the storage layer on a freedesktop.org system: the user's trash and message boxes.
class QtDesktop : public storage::Desktop {
public:
    bool MoveToTrash(const std::string& path) override;
    void ShowMessage(const std::string& text) override;
};

// Opens a file or web address with the desktop's default handler.
bool OpenWithDesktop(const std::string& path);

}  // namespace platform
