#pragma once

namespace storage {

// The frame rate every part of the program works with: the recording, the still names taken from a
// recording and the time strip. A setting of 0 or less (a hand-edited or damaged file) reads as the
// default 30 everywhere, so a clip's length reads the same wherever it is shown.
inline constexpr int kDefaultCaptureFps = 30;

constexpr int CaptureFps(int setting) {
    return setting > 0 ? setting : kDefaultCaptureFps;
}

}  // namespace storage
