/*
 * Tabulates two separate verdicts on a recording's file state: whether recording can go on, and
 * whether the closed file counts as complete.
 */
#include <gtest/gtest.h>

#include "capture/recording_room.h"

namespace {

using capture::kRecordingWriteRoom;
using capture::RecordingFileState;

// The verdicts can differ either way: a file one byte short of room is unhealthy yet complete,
// while one whose size cannot be told is healthy yet not complete.
struct RoomRow {
    const char* sentence;
    RecordingFileState state;
    bool healthy;   // while recording
    bool complete;  // once closed
};

class RecordingRoom : public testing::TestWithParam<RoomRow> {};

TEST_P(RecordingRoom, SaysWhetherTheRecordingReachesItsFile) {
    const RoomRow& row = GetParam();
    EXPECT_EQ(capture::RecordingFileHealthy(row.state), row.healthy) << row.sentence;
    EXPECT_EQ(capture::RecordingFileComplete(row.state), row.complete) << row.sentence;
}

// The last number in each state is the free space; exactly kRecordingWriteRoom is still enough.
// The sentence is printed on failure to identify the row.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecordingRoom,
    testing::Values(
        RoomRow{"a growing file with room", {true, 5000, true, false, 10 * kRecordingWriteRoom}, true, true},
        RoomRow{"just room for one more write", {true, 5000, true, false, kRecordingWriteRoom}, true, true},
        RoomRow{"a byte short of one write", {true, 5000, true, false, kRecordingWriteRoom - 1}, false, true},
        RoomRow{"a full disk before anything reached the file", {true, 0, true, false, 0}, false, false},
        RoomRow{
            "a file system gone read-only", {true, 5000, true, true, 10 * kRecordingWriteRoom}, false, true},
        RoomRow{"the file is gone (its disk was pulled)", {false, 0, false, false, 0}, false, false},
        RoomRow{"a file system that tells no sizes", {true, 0, false, false, 0}, true, false}));

}  // namespace
