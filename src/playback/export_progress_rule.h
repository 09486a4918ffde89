#pragma once

#include <cstdint>

namespace playback {

// The percentage the MP4 export shows after `written` frames of a clip of `frames` frames, or -1 when the
// display stays as it is. With a known length the display changes at most every tenth frame, and only when
// the percentage moved on from `lastShown`; the last frame always shows 100. A clip that does not tell its
// length (frames <= 0) shows 1, 2, 3, ... every thirtieth frame and starts again at 0 after 3000, so the
// bar still moves. Repainting and dispatching cost little next to encoding this way.
int ExportProgressAfter(std::int64_t written, std::int64_t frames, int lastShown);

}  // namespace playback
