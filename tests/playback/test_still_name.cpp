// Names of stills taken from a recording: the recording's folder and ID, the time the frame was taken,
// and never the name of a capture that exists.
#include "playback/still_from_playback.h"

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// The expected names are fixed texts, so the zone has to be the same on any machine. SetUp saves
// TZ and switches to UTC, and TearDown puts back what was there, so tests that run later in the
// same process see their own zone again.
class StillName : public ::testing::Test {
protected:
    // Calendar arithmetic without daylight-saving jumps, whatever zone the machine is in.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // The text is copied into a string before setenv runs, because the pointer from getenv may
        // no longer be valid once the environment changes.
        m_oldTz = tz ? tz : "";
        // Kept apart from the text because an unset TZ and an empty one are different settings;
        // TearDown must unset the first and restore the second.
        m_hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        // The C library keeps its own zone state, so it is told to read TZ again here and once
        // more after the restore.
        tzset();
    }
    void TearDown() override {
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_oldTz;
    bool m_hadTz = false;
};

struct Row {
    const char* what;
    const char* recording;
    // A frame index, not a time. Dividing it by fps gives the whole seconds added to the
    // recording's start: 90 / 30 = 3, so 10:30:45 becomes 10:30:48, while 90 / 15 = 6 gives
    // 10:30:51.
    int position;
    int fps;
    const char* expected;
};

TEST_F(StillName, Table) {
    // A temporary recording carries a year 100 too high in its name: 00001234, then 2124, then
    // 0615103045. The still takes 2024 from the folder instead. Frames 0 and 29 both divide to 0
    // seconds and are raised to 1, but a negative position adds nothing at all.
    const Row rows[] = {
        {"frame 90 at 30 fps is 3 s after the start of a temporary recording; year from the folder",
         "/save/2024/0000123421240615103045.wmv", 90, 30, "/save/2024/0000123420240615103048.jpg"},
        {"frame 0 still moves on one second", "/save/2024/0000123421240615103045.wmv", 0, 30,
         "/save/2024/0000123420240615103046.jpg"},
        {"frame 29 is within the first second: one second", "/save/2024/0000123421240615103045.wmv", 29, 30,
         "/save/2024/0000123420240615103046.jpg"},
        {"frame 30 is the second second", "/save/2024/0000123421240615103045.wmv", 30, 30,
         "/save/2024/0000123420240615103046.jpg"},
        {"the frame rate setting divides the position", "/save/2024/0000123421240615103045.wmv", 90, 15,
         "/save/2024/0000123420240615103051.jpg"},
        {"minutes and hours carry", "/save/2024/0000123421240615105959.wmv", 60, 30,
         "/save/2024/0000123420240615110001.jpg"},
        {"New Year's Eve carries into the next year's name, the folder stays",
         "/save/2024/0000123421241231235959.wmv", 30, 30, "/save/2024/0000123420250101000000.jpg"},
        {"a leap day exists in 2024", "/save/2024/0000123421240228235959.wmv", 60, 30,
         "/save/2024/0000123420240229000001.jpg"},
        {"a permanent clip keeps its year", "/save/2023/0099999920230101080000.wmv", 300, 30,
         "/save/2023/0099999920230101080010.jpg"},
        {"a legacy six-digit name gets an eight-digit ID", "/save/2019/12345620190501120000.wmv", 45, 30,
         "/save/2019/0012345620190501120001.jpg"},
        {"an .avi recording names its stills the same way", "/save/2022/0000000720220310090000.avi", 600, 30,
         "/save/2022/0000000720220310090020.jpg"},
        {"a negative position adds nothing", "/save/2024/0000123421240615103045.wmv", -40, 30,
         "/save/2024/0000123420240615103045.jpg"},
        {"a frame rate of 0 is read as 30, as the recording was written",
         "/save/2024/0000123421240615103045.wmv", 90, 0, "/save/2024/0000123420240615103048.jpg"},
        {"a name that is not a capture name gives no still", "/save/2024/holiday.wmv", 30, 30, ""},
        {"a path without a year folder gives no still", "recording.wmv", 30, 30, ""},
        {"a folder that is not a year gives no still", "/save/misc/0000123421240615103045.wmv", 30, 30, ""},
    };
    for (const Row& row : rows) {
        // The empty last argument stands for no check of existing files, so these rows test the
        // name arithmetic alone.
        EXPECT_EQ(playback::StillNameFromPlayback(row.recording, row.position, row.fps, {}), row.expected)
            << row.what;
    }
}

TEST_F(StillName, ExistingCapturesAreSkippedSecondBySecond) {
    // Frame 90 leads to second 48. Seconds 48 and 49 are taken, so the search has to end at 50.
    std::set<std::string> existing = {"/save/2024/0000123420240615103048.jpg",
                                      "/save/2024/0000123420240615103049.jpg"};
    // Captures the set by reference, so the name inserted after the first call counts as taken in
    // the second one.
    auto exists = [&](const std::string& path) { return existing.count(path) > 0; };
    const std::string first =
        playback::StillNameFromPlayback("/save/2024/0000123421240615103045.wmv", 90, 30, exists);
    EXPECT_EQ(first, "/save/2024/0000123420240615103050.jpg");
    // A second still of the same frame takes the next free second.
    existing.insert(first);
    // With 48, 49 and now 50 taken, the same frame gets 51.
    EXPECT_EQ(playback::StillNameFromPlayback("/save/2024/0000123421240615103045.wmv", 90, 30, exists),
              "/save/2024/0000123420240615103051.jpg");
}

}  // namespace
