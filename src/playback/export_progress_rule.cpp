/*
 * Turns a count of written frames into the next percentage to display.
 */
#include "playback/export_progress_rule.h"

#include <algorithm>

namespace playback {

int ExportProgressAfter(std::int64_t written, std::int64_t frames, int lastShown) {
    if (frames > 0) {
        const std::int64_t percent = std::clamp<std::int64_t>(written * 100 / frames, 0, 100);
        // Of 250 frames, 10 written give 4; 9 written give 3, but 9 is no multiple of ten, so -1.
        if (percent != lastShown && (percent == 100 || written % 10 == 0)) return static_cast<int>(percent);
        return -1;
    }
    if (written > 0 && written % 30 == 0) return static_cast<int>((written / 30) % 100);
    return -1;
}

}  // namespace playback
