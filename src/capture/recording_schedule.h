#pragma once

#include <cstdint>

namespace capture {

// The recording plays at the configured rate for as long as the examination took, whatever the
// camera's own rate: frames fall due on the monotonic clock, a slow camera's frames are written more
// than once, a fast camera's surplus frames are shown but not written.

inline constexpr int kMaxWritesPerTurn = 5;                // frames written in one loop turn at most
inline constexpr std::int64_t kMaxRecordedFrames = 54000;  // 30 minutes at 30 fps; the loop ends beyond it
inline constexpr int kMaxSleepMillis = 5;                  // the loop keeps polling camera and flags

// Number of frames due after elapsedNanos since the first frame: floor(elapsed / 1e9 * fps + 1e-9).
std::int64_t FramesDue(std::int64_t elapsedNanos, int fps);

// How many frames to write this turn when `written` frames are in the recording: min(due - written, 5),
// or 0 when nothing is due.
int FramesToWrite(std::int64_t due, std::int64_t written);

// When nothing is due: milliseconds to sleep until frame written + 1 falls due, at most 5; 0 means
// just yield. nanosSinceStart is the time elapsed since the first frame.
int SleepMillisUntilDue(std::int64_t written, int fps, std::int64_t nanosSinceStart);

// Keeps a camera that runs at the recording's own rate in the middle of its recording slots. The
// camera's frames arrive at a fixed phase against the schedule; when that phase sits near a slot
// boundary, every millisecond of jitter makes one turn write nothing and the next write twice. The
// schedule's clock is nudged towards half a slot, by at most half a frame in all, so the recording
// still plays as long as the examination took. framesPending = elapsed * fps - written at a turn
// with a fresh camera frame; returns the new shift in frames (added to the elapsed frames).
double AdjustPhaseShift(double shiftFrames, double framesPending);

// True once the recording holds more frames than its limit.
inline bool RecordingFull(std::int64_t written) {
    return written > kMaxRecordedFrames;
}

}  // namespace capture
