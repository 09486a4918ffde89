// Texts and the recording dot of the time strip above the picture. Plain C++, no Qt.
#pragma once

#include <cstdint>
#include <string>

namespace playback {

// Playback: position and length in minutes and seconds, "%02d:%02d/%02d:%02d", e.g. "00:30/01:30" for
// frame 900 of a 2700-frame clip at 30 frames per second. frameRate is the frame-rate setting, read
// through storage::CaptureFps as everywhere else (a value that is not positive is read as 30).
std::string PlaybackTimeText(int playPosition, int frameCount, int frameRate);

// Live: the elapsed recording time, "%02d:%02d".
std::string LiveTimeText(std::int64_t recordingMillis);

// The recording dot blinks once a second: lit (red) on odd seconds, pale on even ones.
bool LiveDotLit(std::int64_t recordingMillis);

// Horizontal centre of the recording dot in the time strip.
constexpr int LiveDotCentreX(int pictureWidth) {
    return pictureWidth / 2 - 13;
}

}  // namespace playback
