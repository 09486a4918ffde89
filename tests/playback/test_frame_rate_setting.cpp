// A frame-rate setting that holds no usable rate (0 or less, from a hand-edited or damaged configuration
// file) reads as 30 wherever playback uses it: the time strip and the names of stills taken from a
// recording agree with the recording, which is written at 30 for such a setting.
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "playback/still_from_playback.h"
#include "playback/time_strip_text.h"

namespace {

TEST(FrameRateSetting, UnusableSettingReadsAsThirtyInTheTimeStripAndTheStillNames) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string recording = "/save/2024/0000123421240615103045.wmv";
    const auto nothingExists = [](const std::string&) { return false; };

    struct SettingRow {
        const char* what;
        int setting;
    };
    const SettingRow rows[] = {
        {"zero", 0},
        {"minus one", -1},
        {"minus thirty", -30},
        {"the most negative number", INT_MIN},
    };
    // 60 frames at 30 per second: two seconds, and frame 90 is three seconds in.
    ASSERT_EQ(playback::PlaybackTimeText(60, 60, 30), "00:02/00:02");
    ASSERT_EQ(playback::StillNameFromPlayback(recording, 90, 30, nothingExists),
              "/save/2024/0000123420240615103048.jpg");
    for (const SettingRow& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(playback::PlaybackTimeText(60, 60, row.setting), playback::PlaybackTimeText(60, 60, 30));
        EXPECT_EQ(playback::StillNameFromPlayback(recording, 90, row.setting, nothingExists),
                  playback::StillNameFromPlayback(recording, 90, 30, nothingExists));
    }
}

}  // namespace
