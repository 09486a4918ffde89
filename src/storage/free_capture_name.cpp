/*
 * Builds a capture name from a recording's start and an offset, then steps forward a second at a
 * time until the name is free.
 */
#include "storage/free_capture_name.h"

#include "storage/capture_clock.h"
#include "storage/capture_names.h"

namespace storage {

std::string FreeCaptureNameAfter(const std::string& folder, int id, std::time_t recordingStart,
                                 std::int64_t offsetSeconds, std::string_view extension,
                                 const CaptureExistsFn& exists) {
    std::time_t when = recordingStart;
    if (offsetSeconds == 0)
        when += 1;
    else if (offsetSeconds > 0)
        when += static_cast<std::time_t>(offsetSeconds);
    for (;;) {
        const CaptureTime t = LocalCaptureTime(when);
        std::string path = folder + CaptureFileName(id, t.year, t, extension);
        // With an empty exists function the first name is returned unchecked.
        if (!exists || !exists(path)) return path;
        // If 10:30:59 is taken, 10:31:00 is tried next.
        when += 1;
    }
}

}  // namespace storage
