/*
 * Stateless arithmetic on the time since the first frame: how many frames to write, how long to
 * sleep and how far to nudge the clock.
 */
#include "capture/recording_schedule.h"

#include <algorithm>
#include <cmath>

namespace capture {

std::int64_t FramesDue(std::int64_t elapsedNanos, int fps) {
    return static_cast<std::int64_t>(static_cast<double>(elapsedNanos) / 1e9 * fps + 1e-9);
}

int FramesToWrite(std::int64_t due, std::int64_t written) {
    if (due <= written) return 0;
    return static_cast<int>(std::min<std::int64_t>(due - written, kMaxWritesPerTurn));
}

int SleepMillisUntilDue(std::int64_t written, int fps, std::int64_t nanosSinceStart) {
    const double remaining =
        (static_cast<double>(written + 1) / fps * 1e9 - static_cast<double>(nanosSinceStart)) / 1e6;
    // Truncated, so the sleep asked for never passes the due time: 3.33 ms left gives 3.
    const int millis = static_cast<int>(remaining);
    if (millis < 1) return 0;
    return std::min(millis, kMaxSleepMillis);
}

double AdjustPhaseShift(double shiftFrames, double framesPending) {
    constexpr double kGain = 0.05;
    constexpr double kLimit = 0.5;
    const double fraction = framesPending - std::floor(framesPending);
    // A fraction of 0.9 moves the shift by 0.05 * (0.5 - 0.9) = -0.02 frames.
    return std::clamp(shiftFrames + kGain * (0.5 - fraction), -kLimit, kLimit);
}

}  // namespace capture
