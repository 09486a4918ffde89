// The step and jump keys, the pause position and the play symbol: pure rules of the player.
#include "playback/player_keys.h"
#include "storage/capture_kinds.h"

#include <gtest/gtest.h>

namespace {

using playback::ArrowKey;

// One key press: position and frameCount go in, expected is the frame to show, and what is printed
// when the row fails.
struct KeyRow {
    const char* what;
    ArrowKey key;
    int position;
    int frameCount;
    int expected;
};

// A jump is a tenth of the count, 30 frames of 300. Overshooting gives a fixed frame, not the
// nearest limit: 280 + 30 = 310 becomes 300 - 5 = 295, while 10 - 30 = -20 becomes 1. The upper
// limit is the count itself, so 299 + 1 = 300 is kept and 301 is not.
TEST(ArrowSeekFrame, Table) {
    const KeyRow rows[] = {
        {"Right on frame 10 shows frame 11", ArrowKey::Right, 10, 300, 11},
        {"Left on frame 10 shows frame 9", ArrowKey::Left, 10, 300, 9},
        {"Left on frame 0 shows frame 1", ArrowKey::Left, 0, 300, 1},
        {"Up on frame 280 of 300 is beyond the count: five before the end", ArrowKey::Up, 280, 300, 295},
        {"Up from a restarted player lands on a tenth", ArrowKey::Up, 0, 300, 30},
        {"Down below 0 lands on frame 1", ArrowKey::Down, 10, 300, 1},
        {"Down from frame 100 jumps a tenth back", ArrowKey::Down, 100, 300, 70},
        {"Right onto the count itself is kept", ArrowKey::Right, 299, 300, 300},
        {"Right past the count lands five before the end", ArrowKey::Right, 300, 300, 295},
    };
    for (const KeyRow& row : rows)
        EXPECT_EQ(playback::ArrowSeekFrame(row.key, row.position, row.frameCount), row.expected) << row.what;
}

TEST(PauseFrame, PausesOnThePositionUnlessAtTheLastFrame) {
    EXPECT_EQ(playback::PauseFrame(150, 300), 150);
    EXPECT_EQ(playback::PauseFrame(298, 300), 298);
    // Frame 299 is the last of 300, counted from 0, so pausing there gives the start instead.
    EXPECT_EQ(playback::PauseFrame(299, 300), 0);
}

TEST(OpensInPlayer, RecordingsPlayStillsShow) {
    EXPECT_TRUE(storage::OpensInPlayer("2024/0000123421240615103045.wmv"));
    EXPECT_TRUE(storage::OpensInPlayer("2024/0000123420240615103045.avi"));
    EXPECT_FALSE(storage::OpensInPlayer("2024/0000123420240615103045.jpg"));
    EXPECT_FALSE(storage::OpensInPlayer("2024/0000123420240615103045.mp4"));
}

TEST(PlaySymbolRows, TriangleWithItsTipAtSeventy) {
    // The rows are centred on y = 430, which is 50 above the 480 passed in, and reach 19 rows to
    // either side.
    const auto rows = playback::PlaySymbolRows(480);
    int widest = 0, top = 1 << 30, bottom = -1;
    // Each row is one pixel high and starts at x = 30, so only the width shapes the triangle.
    for (const cv::Rect& r : rows) {
        EXPECT_EQ(r.x, 30);
        EXPECT_EQ(r.height, 1);
        widest = std::max(widest, r.width);
        top = std::min(top, r.y);
        bottom = std::max(bottom, r.y);
    }
    EXPECT_EQ(widest, 40);  // the row through y0 reaches x = 69, the tip at 70
    EXPECT_EQ(top, 430 - 19);
    EXPECT_EQ(bottom, 430 + 19);
    EXPECT_EQ(rows.front().width, 2);
    EXPECT_EQ(rows.back().width, 2);
}

}  // namespace
