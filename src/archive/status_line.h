#pragma once

#include <string>

#include "archive/sender_status.h"

namespace archive {

// The line the window shows about the sending.
struct StatusLine {
    std::string text;
    bool alarm = false;  // shown in red: sending has failed for a minute or more
};

// "Archive: all sent", "Archive: 3 waiting", or once sending has failed for a minute
// "Archive: 3 waiting, no answer for 12 min" in red.
StatusLine SendStatusLine(const SenderStatus& status, WallClock::time_point now);

}  // namespace archive
