// When the frames of a playing clip are due, above all after a start that took longer than a frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "playback/pacing_clock.h"

namespace {

using playback::PacingClock;

struct Case {
    const char* what;
    std::int64_t start;      // when playing starts
    int frame;               // index of the frame shown next
    std::int64_t firstCame;  // when that frame was decoded
    std::vector<std::int64_t> due;  // due times of the first frames of the run
};

TEST(PacingClock, FramesFollowTheFrameRateFromTheFirstFrameThatCanBeShown) {
    const Case cases[] = {
        {"first frame in time", 1000, 0, 1010, {1033, 1066, 1099, 1133}},
        {"first frame just in time", 1000, 0, 1032, {1033, 1066, 1099, 1133}},
        {"first frame at its turn", 1000, 0, 1033, {1034, 1067, 1100, 1134}},
        {"opening took 200 ms", 1000, 0, 1200, {1201, 1234, 1267, 1301}},
        {"resumed at frame 90, the jump took 80 ms", 5000, 90, 5080, {5081, 5114, 5147, 5181}},
    };
    for (const Case& c : cases) {
        PacingClock clock;
        clock.start(c.start, c.frame);
        clock.frameCame(c.firstCame);
        for (std::size_t n = 0; n < c.due.size(); ++n) {
            const int position = c.frame + 1 + static_cast<int>(n);
            EXPECT_EQ(clock.due(position), c.due[n]) << c.what << ", frame " << n;
            // No frame of the run is late when each comes as soon as the one before is shown.
            EXPECT_GT(clock.due(position), c.firstCame) << c.what;
        }
    }
}

TEST(PacingClock, OnlyTheFirstFrameOfARunMovesTheClock) {
    PacingClock clock;
    clock.start(0, 0);
    clock.frameCame(10);
    clock.frameCame(500);  // a slow frame later on is late; the rhythm stays
    EXPECT_EQ(clock.due(16), 532);
    // A new run (a resume) starts the clock afresh.
    clock.start(2000, 16);
    clock.frameCame(2100);
    EXPECT_EQ(clock.due(17), 2101);
    EXPECT_EQ(clock.due(18), 2134);
}

}  // namespace
