/*
 * Checks the arithmetic that keeps a recording in step with the clock. FramesDue turns elapsed
 * time into a frame count, FramesToWrite compares that with what is written, and
 * SleepMillisUntilDue fills the wait between turns. AdjustPhaseShift nudges the clock by up to
 * half a frame, away from slot boundaries.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "capture/recording_schedule.h"

namespace {

using namespace capture;

// Nanoseconds in a millisecond.
constexpr std::int64_t kMs = 1000000;

struct DueRow {
    const char* sentence;
    std::int64_t elapsedNanos;
    int fps;
    std::int64_t due;
};

class FramesDueRows : public testing::TestWithParam<DueRow> {};

TEST_P(FramesDueRows, Computes) {
    EXPECT_EQ(FramesDue(GetParam().elapsedNanos, GetParam().fps), GetParam().due) << GetParam().sentence;
}

// Part frames are rounded down: 33 ms at 30 fps is 0.99 of a frame, so 0, while 33333334 ns is
// just over one, so 1.
INSTANTIATE_TEST_SUITE_P(Rows, FramesDueRows,
                         testing::Values(DueRow{"nothing due at the start", 0, 30, 0},
                                         DueRow{"just before the first frame time", 33 * kMs, 30, 0},
                                         DueRow{"one frame time exactly", 33333334, 30, 1},
                                         DueRow{"one second at 30 fps", 1000 * kMs, 30, 30},
                                         DueRow{"one second at 15 fps", 1000 * kMs, 15, 15},
                                         DueRow{"thirty minutes at 30 fps is the limit", 1800LL * 1000 * kMs,
                                                30, 54000}));

TEST(FramesToWrite, WritesWhatIsDueButAtMostFivePerTurn) {
    EXPECT_EQ(FramesToWrite(10, 10), 0) << "nothing due";
    EXPECT_EQ(FramesToWrite(9, 10), 0) << "ahead of the clock";
    EXPECT_EQ(FramesToWrite(11, 10), 1);
    EXPECT_EQ(FramesToWrite(12, 10), 2) << "a camera at half the rate: each frame twice";
    EXPECT_EQ(FramesToWrite(15, 10), 5);
    EXPECT_EQ(FramesToWrite(300, 10), 5) << "a long stall is not made up in one turn";
}

// With one frame written at 30 fps, the next is due at 66.67 ms. At 63 ms, 3.67 ms remain and are
// cut to 3; at 40 ms the cap of 5 applies.
TEST(SleepMillisUntilDue, SleepsTowardsTheNextFrameAtMostFiveMs) {
    EXPECT_EQ(SleepMillisUntilDue(1, 30, 40 * kMs), 5) << "26 ms to go";
    EXPECT_EQ(SleepMillisUntilDue(1, 30, 63 * kMs), 3);
    EXPECT_EQ(SleepMillisUntilDue(1, 30, 66 * kMs), 0) << "under a millisecond: yield";
    EXPECT_EQ(SleepMillisUntilDue(1, 30, 80 * kMs), 0) << "already late";
}

// The limit itself is still allowed; only the frame after it counts as full.
TEST(RecordingFull, EndsAfterTheLimit) {
    EXPECT_FALSE(RecordingFull(1));
    EXPECT_FALSE(RecordingFull(kMaxRecordedFrames));
    EXPECT_TRUE(RecordingFull(kMaxRecordedFrames + 1));
}

TEST(RecordingSchedule, SlowCameraFramesAreWrittenTwiceAndTheFileKeepsTime) {
    // A 15 fps camera with a 30 fps recording: turn k happens at k/15 s.
    std::int64_t written = 1;
    int duplicated = 0;
    for (int k = 1; k <= 150; ++k) {
        // The extra millisecond keeps each turn clear of the frame boundary, where truncated
        // division would lose a frame. Turn 1 has 2 due and 1 written, so it writes 1; the other
        // 149 turns write 2 each, giving 1 + 1 + 298 = 300.
        const int n = FramesToWrite(FramesDue(k * 1000 * kMs / 15 + kMs, 30), written);
        duplicated += n == 2;
        written += n;
    }
    EXPECT_EQ(written, 300) << "ten seconds at 30 fps; the first frame counts as due at the start";
    EXPECT_GE(duplicated, 149);
}

}  // namespace

namespace {

TEST(AdjustPhaseShift, MovesFramesArrivingAtASlotBoundaryToItsMiddle) {
    // Frames that arrive 0.95 of a slot in: jitter would make turns write 0 and then 2 frames.
    double shift = 0.0;
    // The position passed in already includes the shift so far, so the correction feeds back and
    // settles near -0.45, where 1.95 becomes 1.5, the middle of the slot.
    for (int turn = 0; turn < 200; ++turn) shift = capture::AdjustPhaseShift(shift, 1.95 + shift);
    EXPECT_NEAR(1.95 + shift - 1.0, 0.5, 0.02);
}

TEST(AdjustPhaseShift, NeverShiftsTheRecordingByMoreThanHalfAFrame) {
    // A camera at another rate sweeps through every phase; the recording's clock stays within half a frame.
    double shift = 0.0;
    for (int turn = 0; turn < 5000; ++turn) {
        // Steps of 0.37 take the unshifted phase through every hundredth of a slot in 100 turns.
        shift = capture::AdjustPhaseShift(shift, turn * 0.37 + shift);
        ASSERT_LE(std::abs(shift), 0.5);
    }
}

}  // namespace
