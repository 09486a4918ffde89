#pragma once

#include <functional>
#include <string>

namespace storage {

// The full path of the clip cut out of `playbackFile` from the start marker at slider pixel `startPixel`:
// same folder, same ID, ".wmv", and the time at which the marked first frame was recorded. That is the
// recording's time (from its name, with the folder's year, so a cut from a temporary recording carries
// the real year) plus the marker's offset into the clip in whole seconds,
// (startPixel x frameCount / sliderWidth) / fps, and at least one second, so the cut never carries the
// recording's own name. While a capture of that name exists the time moves on by one second, so a cut
// never overwrites a capture. `fps` is the frame-rate setting (read through CaptureFps).
//
// Only current 26-character recording names carry a time that can be moved on: "" for any other name, and
// for a slider without width.
std::string TrimFileNameFor(const std::string& playbackFile, int startPixel, int frameCount, int sliderWidth,
                            int fps, const std::function<bool(const std::string&)>& exists);

}  // namespace storage
