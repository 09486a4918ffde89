#pragma once

#include <string>

#include "storage/free_capture_name.h"

namespace playback {

// The full path of a still taken from frame `position` of the recording `playbackFile`
// ("<save folder><year>/<ID><time>.wmv", current 26-character or legacy 24-character name).
// The still lands in the recording's year folder under the recording's ID, with the time the frame was
// taken: the recording's start plus position / fps whole seconds (fps is the frame-rate setting, read
// through storage::CaptureFps), at least one second, so a still from
// the first second does not carry the recording's own start time. The year comes from the folder, since a
// temporary recording carries the year plus 100 in its name. While a capture of that name exists, the
// time moves on by one second, so a still never overwrites a capture.
// Returns "" when the recording's path does not follow the capture naming (no time can be built).
std::string StillNameFromPlayback(const std::string& playbackFile, int position, int fps,
                                  const storage::CaptureExistsFn& exists);

}  // namespace playback
