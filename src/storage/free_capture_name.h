#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace storage {

// Tells whether a capture of that full path already exists (CaptureExists in the program).
using CaptureExistsFn = std::function<bool(const std::string& path)>;

// The full path of a capture taken out of a recording (a still from one of its frames, or a cut of it):
// in `folder` (the recording's year folder, ending in '/'), under the recording's ID, with `extension`
// (".jpg" or ".wmv"), named by the local time at which the frame was recorded: the recording's start plus
// `offsetSeconds`, and at least one second, so it never carries the recording's own name. While a capture
// of that name exists the time moves on by one second, so a capture is never overwritten.
std::string FreeCaptureNameAfter(const std::string& folder, int id, std::time_t recordingStart,
                                 std::int64_t offsetSeconds, std::string_view extension,
                                 const CaptureExistsFn& exists);

}  // namespace storage
