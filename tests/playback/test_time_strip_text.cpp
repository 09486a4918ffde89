/*
 * Checks the text and blink rules of the time strip as plain functions, without a widget. Playback
 * turns a position and a frame count into minutes and seconds through the frame rate; live view
 * does the same from elapsed milliseconds and also decides whether the dot is lit.
 */
#include "playback/time_strip_text.h"

#include <gtest/gtest.h>

namespace playback {
namespace {

TEST(TimeStripText, PlaybackPositionAndLength) {
    struct Row {
        const char* name;
        int position, frameCount, frameRate;
        const char* text;
    };
    // Division drops the rest: 59 / 30 gives 1 second and 89 / 30 gives 2. Minutes are padded to
    // two digits but not limited to them: 180000 frames at 30 fps are 6000 seconds, shown as
    // 100:00.
    const Row rows[] = {
        {"a 1:30 clip paused at frame 900 of 30 fps", 900, 2700, 30, "00:30/01:30"},
        {"the start of a 5-second clip", 0, 150, 30, "00:00/00:05"},
        {"seconds truncate, not round", 59, 89, 30, "00:01/00:02"},
        {"a full minute rolls the seconds over", 1800, 1830, 30, "01:00/01:01"},
        {"the frame-rate setting divides, not the file's rate", 900, 2700, 15, "01:00/03:00"},
        {"30 minutes of recording", 54000, 54000, 30, "30:00/30:00"},
        {"a frame-rate setting of 0 reads as 30 instead of dividing by zero", 900, 2700, 0, "00:30/01:30"},
        {"a damaged frame-rate setting (-1) reads as 30", 900, 2700, -1, "00:30/01:30"},
        {"over 99 minutes the minutes widen", 6000 * 30, 6000 * 30, 30, "100:00/100:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlaybackTimeText(row.position, row.frameCount, row.frameRate), row.text);
    }
}

TEST(TimeStripText, LiveElapsedTimeAndDot) {
    struct Row {
        const char* name;
        long long millis;
        const char* text;
        bool lit;
    };
    // The dot is lit in odd seconds: 2500 ms is second 2 and dark, 61000 ms is second 61 and lit,
    // and 1800000 ms is second 1800 and dark.
    const Row rows[] = {
        {"just started", 0, "00:00", false},
        {"999 ms is still second 0", 999, "00:00", false},
        {"second 1 lights the dot", 1000, "00:01", true},
        {"second 2 dims it", 2500, "00:02", false},
        {"one minute and one second", 61000, "01:01", true},
        {"the 30-minute frame limit", 1800000, "30:00", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LiveTimeText(row.millis), row.text);
        EXPECT_EQ(LiveDotLit(row.millis), row.lit);
    }
}

}  // namespace
}  // namespace playback
