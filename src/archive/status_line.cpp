/*
 * Turns a sender status and the current time into the status text and its alarm flag.
 */
#include "archive/status_line.h"

namespace archive {

StatusLine SendStatusLine(const SenderStatus& status, WallClock::time_point now) {
    if (status.waiting == 0 && !status.failing_since) return {"Archive: all sent", false};
    StatusLine line{"Archive: " + std::to_string(status.waiting) + " waiting", false};
    if (status.failing_since) {
        const auto minutes =
            std::chrono::duration_cast<std::chrono::minutes>(now - *status.failing_since).count();
        // Whole minutes, cut toward zero: 59 s gives 0 and no alarm, 119 s gives 1.
        if (minutes >= 1) {
            line.text += ", no answer for " + std::to_string(minutes) + " min";
            line.alarm = true;
        }
    }
    return line;
}

}  // namespace archive
