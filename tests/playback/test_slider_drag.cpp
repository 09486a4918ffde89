/*
 * Checks how a press, the moves after it and the release turn into marker positions, a drag mode
 * and requests to the player. Each handler takes the pointer in client coordinates, updates a
 * SliderState in place and returns a SliderAction that says what the caller should do. A press
 * chooses the drag and stores the grab offset, moves use both to place a marker, and a release
 * ends the drag. The order therefore matters: a move without an earlier grab changes nothing. The
 * tables use one fixed geometry, so expected pixels and frames can be worked out by hand.
 */
#include "playback/slider_drag.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace playback {
namespace {

// A 640-pixel slider at x 100, band from y 500; picture above it.
constexpr SliderGeometry kGeometry{100, 500, 640, 58, 100, 20, 640, 477};
// With 640 pixels for 300 frames, a pixel maps to pixel * 300 / 640, cut to a whole number: pixel
// 110 gives 51.
constexpr int kFrames = 300;
constexpr int kUpperY = 510;  // on the playhead's track
constexpr int kLowerY = 540;  // on the markers' track
// One row above the band's first row, 500.
constexpr int kAboveBand = 499;
// The band covers rows 500 to 557, so this is the first row below it.
constexpr int kBelowBand = 558;

// Turns a slider pixel into the client x that the handlers expect. Values below 0 or above 640 are
// allowed and are used to test the side margins.
int X(int pixel) {
    return kGeometry.sliderLeft + pixel;
}

TEST(SliderPress, WhatAPressGrabs) {
    struct Row {
        const char* name;
        int trimStart, trimEnd;
        int x, y;
        SliderDrag drag;
        // The marker's pixel minus the pointer's pixel at the press: marker 100 pressed at 110
        // gives -10. Adding it to later pointer pixels keeps the marker from jumping under the
        // pointer.
        int grabOffset;
        // Empty means that no seek is asked for, which differs from a seek to frame 0.
        std::optional<int> seek;
        // True can also come without a drag: a press on the lower track that reaches no marker is
        // still taken by the slider and goes no further.
        bool consumed;
    };
    // The rows fix the limits on both sides: 13 pixels from a marker grabs it and 14 does not, and
    // 15 pixels of side margin count where 16 do not. The pointer is pinned to the slider before
    // the offset is taken, so a press at -15 on a marker at 0 gives offset 0, not 15.
    const Row rows[] = {
        {"upper half at pixel 320 takes the playhead and seeks frame 150", 0, 640, X(320), kUpperY,
         SliderDrag::Playhead, 0, 150, true},
        {"upper half at the right end seeks the last frame, not the count", 0, 640, X(640), kUpperY,
         SliderDrag::Playhead, 0, 299, true},
        {"row 26 of the band is still the upper half", 0, 640, X(320), 526, SliderDrag::Playhead, 0, 150,
         true},
        {"row 27 of the band is the lower half", 310, 640, X(320), 527, SliderDrag::StartMarker, -10, 150,
         true},
        {"10 pixels right of the start marker grabs it with offset -10", 100, 640, X(110), kLowerY,
         SliderDrag::StartMarker, -10, 51, true},
        {"13 pixels left of the start marker grabs it", 100, 640, X(87), kLowerY, SliderDrag::StartMarker, 13,
         40, true},
        {"13 pixels right of the end marker grabs it", 0, 500, X(513), kLowerY, SliderDrag::EndMarker, -13,
         240, true},
        {"both markers within reach: the start marker wins", 100, 120, X(110), kLowerY,
         SliderDrag::StartMarker, -10, 51, true},
        {"right of the start marker's reach the end marker is taken", 100, 120, X(114), kLowerY,
         SliderDrag::EndMarker, 6, 53, true},
        {"14 pixels from both markers is ignored, not even a seek", 100, 500, X(114), kLowerY,
         SliderDrag::None, 0, std::nullopt, true},
        {"the left margin reaches the start marker at the left end", 0, 640, X(-15), kLowerY,
         SliderDrag::StartMarker, 0, 0, true},
        {"a press in the picture is not the slider's", 0, 640, X(320), 200, SliderDrag::None, 0, std::nullopt,
         false},
        {"a press beyond the side margin is not the slider's", 0, 640, X(-16), kUpperY, SliderDrag::None, 0,
         std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SliderState state{row.trimStart, row.trimEnd, 0, SliderDrag::None};
        const SliderAction action = SliderPress(state, kGeometry, kFrames, row.x, row.y);
        EXPECT_EQ(state.sliderDrag, row.drag);
        EXPECT_EQ(state.grabOffset, row.grabOffset);
        // A press only grabs. The markers must stay where they are until the pointer moves, even
        // when the press was some pixels off.
        EXPECT_EQ(state.trimStart, row.trimStart);
        EXPECT_EQ(state.trimEnd, row.trimEnd);
        EXPECT_EQ(action.seekFrame, row.seek);
        EXPECT_EQ(action.consumed, row.consumed);
        // The three requests below go together: a press that grabs something asks for all of them,
        // and one that grabs nothing asks for none.
        const bool grabbed = row.drag != SliderDrag::None;
        EXPECT_EQ(action.pause, grabbed);
        EXPECT_EQ(action.startPlayerIfIdle, grabbed);
        EXPECT_EQ(action.targetSlider, grabbed);
    }
}

// With a count of 0 there is no last frame to hold the seek to, so it must come out as 0 and not
// as -1. The grab does not depend on the count.
TEST(SliderPress, ClipWithoutFramesStillGrabsAndStartsThePlayer) {
    SliderState state = ResetSliderState(640);
    const SliderAction action = SliderPress(state, kGeometry, 0, X(320), kUpperY);
    EXPECT_EQ(state.sliderDrag, SliderDrag::Playhead);
    EXPECT_TRUE(action.startPlayerIfIdle);
    EXPECT_EQ(action.seekFrame, 0);
}

struct Point {
    int x, y;
};

// Each row makes one press and then its moves on the same state. A marker lands on the pointer's
// pixel plus the grab offset, then is limited: pressed at 110 with the marker at 100, a move to
// 160 gives 160 - 10 = 150. The seek follows the pointer instead, 160 * 300 / 640 = 75. When the
// marker is held at a limit the two drift apart: with the end marker at 400, a pointer at 600
// leaves the start marker at 380 but seeks frame 281.
TEST(SliderDragging, PressMoveSequences) {
    struct Row {
        const char* name;
        int trimStart, trimEnd;
        Point press;
        std::vector<Point> moves;
        int expectStart, expectEnd;
        SliderDrag expectDrag;
        std::optional<int> lastSeek;  // of the last move
    };
    // Near the right end both limits apply in turn: the end marker at 630 grabbed at 620 has
    // offset 10, the pointer at 655 is pinned to 640, and the sum of 650 is cut back to 640.
    const Row rows[] = {
        {"the grabbed start marker follows the pointer, the player the pointer",
         100,
         640,
         {X(110), kLowerY},
         {{X(160), kLowerY}},
         150,
         640,
         SliderDrag::StartMarker,
         75},
        {"the start marker stops 20 pixels before the end marker",
         100,
         400,
         {X(100), kLowerY},
         {{X(300), kLowerY}, {X(600), kLowerY}},
         380,
         400,
         SliderDrag::StartMarker,
         281},
        {"the end marker stops 20 pixels after the start marker",
         100,
         400,
         {X(400), kLowerY},
         {{X(50), kLowerY}},
         100,
         120,
         SliderDrag::EndMarker,
         23},
        {"the start marker does not go below 0",
         10,
         640,
         {X(20), kLowerY},
         {{X(-15), kLowerY}},
         0,
         640,
         SliderDrag::StartMarker,
         0},
        {"the end marker grabbed left of it stays at the right end",
         0,
         630,
         {X(620), kLowerY},
         {{X(655), kLowerY}},
         0,
         640,
         SliderDrag::EndMarker,
         299},
        {"15 pixels beyond the right end keeps the playhead drag at the last frame",
         0,
         640,
         {X(320), kUpperY},
         {{X(655), kUpperY}},
         0,
         640,
         SliderDrag::Playhead,
         299},
        {"the playhead may be dragged along the lower track too",
         0,
         640,
         {X(320), kUpperY},
         {{X(64), kLowerY}},
         0,
         640,
         SliderDrag::Playhead,
         30},
        {"moving above the band ends the drag and leaves the marker",
         100,
         640,
         {X(100), kLowerY},
         {{X(150), kLowerY}, {X(200), kAboveBand}},
         150,
         640,
         SliderDrag::None,
         std::nullopt},
        {"moving below the band ends the drag",
         0,
         640,
         {X(320), kUpperY},
         {{X(330), kBelowBand}},
         0,
         640,
         SliderDrag::None,
         std::nullopt},
        {"16 pixels beyond the left end ends the drag",
         100,
         640,
         {X(100), kLowerY},
         {{X(-16), kLowerY}},
         100,
         640,
         SliderDrag::None,
         std::nullopt},
        {"after the drag ended, coming back moves nothing",
         100,
         640,
         {X(100), kLowerY},
         {{X(-16), kLowerY}, {X(300), kLowerY}},
         100,
         640,
         SliderDrag::None,
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SliderState state{row.trimStart, row.trimEnd, 0, SliderDrag::None};
        // The press result is not looked at here; what counts is the drag and the offset it leaves
        // in state.
        SliderPress(state, kGeometry, kFrames, row.press.x, row.press.y);
        SliderAction last;
        // Only the last action is kept, so a row that ends its drag on an earlier move also checks
        // that later moves ask for no seek.
        for (const Point& p : row.moves) last = SliderMove(state, kGeometry, kFrames, p.x, p.y);
        EXPECT_EQ(state.trimStart, row.expectStart);
        EXPECT_EQ(state.trimEnd, row.expectEnd);
        EXPECT_EQ(state.sliderDrag, row.expectDrag);
        EXPECT_EQ(last.seekFrame, row.lastSeek);
        // Pausing is requested by the press, so a move need not repeat it.
        EXPECT_FALSE(last.pause);
        // The invariants that the player's end-of-range and the trim save rely on.
        EXPECT_GE(state.trimStart, 0);
        EXPECT_LE(state.trimEnd, 640);
        // The smallest gap between the markers, in pixels, whichever marker is dragged. It holds
        // only because the rows also start with at least this gap.
        EXPECT_GE(state.trimEnd - state.trimStart, 20);
    }
}

// The pointer is right over the marker track, so it is the missing drag, not the place, that
// leaves the move unconsumed.
TEST(SliderDragging, MovesWithoutADragBelongToTheLibrary) {
    SliderState state = ResetSliderState(640);
    const SliderAction action = SliderMove(state, kGeometry, kFrames, X(100), kLowerY);
    EXPECT_FALSE(action.consumed);
    EXPECT_EQ(state, ResetSliderState(640));
}

TEST(SliderRelease, WhatAReleaseDoes) {
    struct Row {
        const char* name;
        SliderDrag drag;
        // The cell recorded at the press, not the one under the release. It decides the outcome
        // only when no drag is held: cells 14 and 3 are passed on, while the other values here are
        // consumed without effect.
        int targetCell;
        Point at;
        std::optional<int> seek;
        bool consumed;
        // None in each row: a release ends a drag wherever the pointer is.
        SliderDrag dragAfter;
    };
    const Row rows[] = {
        {"releasing the playhead at the right end stays on the last frame",
         SliderDrag::Playhead,
         -2,
         {X(640), kUpperY},
         299,
         true,
         SliderDrag::None},
        {"a held drag ends at the release even if the press recorded no cell",
         SliderDrag::Playhead,
         -1,
         {X(320), kUpperY},
         150,
         true,
         SliderDrag::None},
        {"releasing a marker seeks the pointer's frame",
         SliderDrag::EndMarker,
         -2,
         {X(320), kLowerY},
         150,
         true,
         SliderDrag::None},
        {"releasing a drag off the band ends it without a seek",
         SliderDrag::StartMarker,
         -2,
         {X(320), 200},
         std::nullopt,
         true,
         SliderDrag::None},
        {"a drag that already left the band has nothing left to do",
         SliderDrag::None,
         -2,
         {X(320), 200},
         std::nullopt,
         true,
         SliderDrag::None},
        {"a press outside every cell: nothing happens",
         SliderDrag::None,
         -1,
         {X(320), 200},
         std::nullopt,
         true,
         SliderDrag::None},
        {"a press on the date button's area: nothing happens",
         SliderDrag::None,
         21,
         {X(320), 200},
         std::nullopt,
         true,
         SliderDrag::None},
        {"a press on the trim button's area: nothing happens",
         SliderDrag::None,
         23,
         {X(320), 200},
         std::nullopt,
         true,
         SliderDrag::None},
        {"press and release on the picture go to the play/pause toggle",
         SliderDrag::None,
         14,
         {X(320), 200},
         std::nullopt,
         false,
         SliderDrag::None},
        {"a thumbnail press goes to the library gestures",
         SliderDrag::None,
         3,
         {X(320), 200},
         std::nullopt,
         false,
         SliderDrag::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The drag is set directly, without a press, so the offset is 0 and each release is tested
        // alone.
        SliderState state{100, 500, 0, row.drag};
        const SliderAction action =
            SliderRelease(state, kGeometry, kFrames, row.at.x, row.at.y, row.targetCell);
        EXPECT_EQ(action.seekFrame, row.seek);
        EXPECT_EQ(action.consumed, row.consumed);
        EXPECT_FALSE(action.pause);
        EXPECT_FALSE(action.startPlayerIfIdle);
        EXPECT_EQ(state.sliderDrag, row.dragAfter);
        EXPECT_EQ(state.trimStart, 100);
        // A release does not place the marker, only moves do. In the end marker row the pointer is
        // at 320 while the marker stays at 500.
        EXPECT_EQ(state.trimEnd, 500);
    }
}

// The clamp only lowers: 640 becomes 600 on the narrower slider, and a later width of 700 does not
// bring it back.
TEST(SliderState, ClampTrimEndAfterTheSliderNarrowed) {
    SliderState state{10, 640, 0, SliderDrag::None};
    ClampTrimEnd(state, 600);
    EXPECT_EQ(state.trimEnd, 600);
    ClampTrimEnd(state, 700);
    EXPECT_EQ(state.trimEnd, 600);
}

}  // namespace
}  // namespace playback
