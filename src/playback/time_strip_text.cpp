/*
 * Turns frame counts and milliseconds into minutes and seconds by integer division, which drops
 * fractions, and blinks the dot on the same whole second as the Live text.
 */
#include "playback/time_strip_text.h"

#include <algorithm>
#include <cstdio>

#include "storage/capture_fps.h"

namespace playback {

namespace {

std::string MinutesSeconds(std::int64_t seconds) {
    // A negative time reads as 00:00.
    seconds = std::max<std::int64_t>(seconds, 0);
    char text[32];
    // Two digits are a minimum and minutes never roll into hours: 3725 seconds give 62:05.
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace

std::string PlaybackTimeText(int playPosition, int frameCount, int frameRate) {
    // A damaged frame-rate setting reads as the rate the recording was written at.
    const int r = storage::CaptureFps(frameRate);
    return MinutesSeconds(playPosition / r) + "/" + MinutesSeconds(frameCount / r);
}

std::string LiveTimeText(std::int64_t recordingMillis) {
    return MinutesSeconds(recordingMillis / 1000);
}

bool LiveDotLit(std::int64_t recordingMillis) {
    return (recordingMillis / 1000) % 2 != 0;
}

}  // namespace playback
