/*
 * Checks how a trimmed clip's file name is derived from the source's name, the marker position,
 * the clip length and the frame rate. Each table row is one complete call with its expected path,
 * where an empty path means that no name can be given. Taken names are answered from a set in the
 * row, so the tests create no files. The fixture fixes the time zone around each test, because the
 * names carry a local date and time.
 */
#include "storage/trim_file_name.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "time_zone.h"

namespace {

// The program runs in the examination room's local time; the cases below use a zone without daylight
// saving so the seconds added are plain seconds.
class TrimFileName : public ::testing::Test {
private:
    storage_test::ScopedTimeZone m_zone{"Asia/Tokyo"};
};

const std::string kFolder = "/data/gazou/2024/";
// The digits read 00001234, then 2124 06 15 10 30 45. The year of a temporary recording is written
// as 21xx, and the expected names turn it back into 2024.
const std::string kTemporary = kFolder + "0000123421240615103045.wmv";

struct TrimCase {
    const char* sentence;
    std::string source;
    int startPixel;
    int frameCount;
    int fps;
    // Full paths, folder included, because the lookup compares the whole candidate path.
    std::set<std::string> taken;
    std::string expected;
};

// A worked row: marker 320 of 640 on 3000 frames is frame 1500, which at 15 fps is 100 s, so
// 10:30:45 becomes 10:32:25.
TEST_F(TrimFileName, Table) {
    const TrimCase cases[] = {
        {"a marker at 160 of 640 on 3000 frames at 30 fps starts 25 s in, with the folder's real year",
         kTemporary,
         160,
         3000,
         30,
         {},
         kFolder + "0000123420240615103110.wmv"},
        {"a marker at 0 gives one second after the recording, never its own time",
         kTemporary,
         0,
         3000,
         30,
         {},
         kFolder + "0000123420240615103046.wmv"},
        {"a marker inside the first second also gives one second",
         kTemporary,
         6,
         3000,
         30,
         {},
         kFolder + "0000123420240615103046.wmv"},
        {"a taken name moves on to the next free second",
         kTemporary,
         160,
         3000,
         30,
         {kFolder + "0000123420240615103110.wmv", kFolder + "0000123420240615103111.wmv"},
         kFolder + "0000123420240615103112.wmv"},
        {"a permanent recording keeps its year",
         kFolder + "0000123420240615103045.wmv",
         640,
         3000,
         30,
         {},
         kFolder + "0000123420240615103225.wmv"},
        {"the frame-rate setting divides the offset",
         kTemporary,
         320,
         3000,
         15,
         {},
         kFolder + "0000123420240615103225.wmv"},
        {"a damaged frame-rate setting reads as 30",
         kTemporary,
         160,
         3000,
         0,
         {},
         kFolder + "0000123420240615103110.wmv"},
        {"the offset carries over midnight and the month",
         kFolder + "0000000121240630235950.wmv",
         640,
         900,
         30,
         {},
         kFolder + "0000000120240701000020.wmv"},
        {"a clip without a known length starts one second after",
         kTemporary,
         320,
         0,
         30,
         {},
         kFolder + "0000123420240615103046.wmv"},
        {"a long clip on a wide slider does not overflow",
         kTemporary,
         3840,
         6000000,
         30,
         {},
         kFolder + "0000123420240617180405.wmv"},
        {"a legacy six-digit name has no time to move on",
         kFolder + "12345621240615103045.wmv",
         160,
         3000,
         30,
         {},
         ""},
        {"a name that is no capture name gives nothing",
         kFolder + "clip_from_elsewhere_0001.wmv",
         160,
         3000,
         30,
         {},
         ""},
        {"a date that does not exist gives nothing",
         kFolder + "0000123421241315103045.wmv",
         160,
         3000,
         30,
         {},
         ""},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        const auto exists = [&](const std::string& path) { return c.taken.count(path) > 0; };
        // Only the row with startPixel 3840 gets the wide slider, which puts its marker at the
        // right end. There 3840 * 6000000 exceeds 32 bits, while the offset is 6000000 / 30 =
        // 200000 s, or 2 days 7:33:20.
        const int sliderWidth = c.startPixel == 3840 ? 3840 : 640;
        EXPECT_EQ(storage::TrimFileNameFor(c.source, c.startPixel, c.frameCount, sliderWidth, c.fps, exists),
                  c.expected);
    }
}

// Unlike an unknown clip length, which falls back to one second, a zero width leaves no scale for
// the marker and must give no name.
TEST_F(TrimFileName, NoSliderWidthGivesNothing) {
    EXPECT_EQ(storage::TrimFileNameFor(kTemporary, 0, 3000, 0, 30, {}), "");
}

}  // namespace
