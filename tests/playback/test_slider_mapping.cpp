/*
 * Checks the arithmetic between client points, slider pixels and frame numbers, without any drag
 * state. A point first becomes a slider pixel or a negative code, and that pixel then becomes a
 * frame to seek. The opposite direction places the playhead from the play position, and markers
 * are rescaled when the slider's width changes. The divisions cut to whole numbers, so converting
 * there and back can lose a pixel. The tables concentrate on the edges, on zero counts and widths,
 * and on products too large for int.
 */
#include "playback/slider_mapping.h"

#include <gtest/gtest.h>

namespace playback {
namespace {

// The 1280 x 720 window with a 640 x 480 camera: picture 672 x 504 at (304, 103), slider band from y 610.
constexpr SliderGeometry kWindow{304, 610, 672, 58, 304, 103, 672, 504};

// The result is a pixel from 0 to the width, -1 for a miss or -2 for the picture, so callers must
// check the sign before using it as a pixel. The band is 672 wide from 304, so its right end is
// 976, and up to 15 pixels beyond either end are pinned to that end. The picture has no such
// margin, and its own edge lines count as outside: x 304 misses and 305 is the first that could
// hit.
TEST(SliderHit, PointsOnTheBandThePictureAndElsewhere) {
    struct Row {
        const char* name;
        int x, y;
        int expected;
    };
    const Row rows[] = {
        {"left end of the band is pixel 0", 304, 610, 0},
        {"right end of the band is the slider width", 976, 610, 672},
        {"a point inside the band is its distance from the left edge", 400, 640, 96},
        {"last row of the band still hits", 400, 667, 96},
        {"row below the band misses", 400, 668, -1},
        {"row above the band is not the band", 400, 609, -1},
        {"15 pixels left of the band pins to 0", 289, 620, 0},
        {"16 pixels left of the band misses", 288, 620, -1},
        {"15 pixels right of the band pins to the width", 991, 620, 672},
        {"16 pixels right of the band misses", 992, 620, -1},
        {"inside the picture", 500, 300, -2},
        {"left edge of the picture is not inside", 304, 300, -1},
        {"top edge of the picture is not inside", 500, 103, -1},
        {"last column inside the picture", 975, 300, -2},
        {"right edge of the picture is not inside", 976, 300, -1},
        {"bottom edge of the picture is not inside", 500, 607, -1},
        {"the gap between picture and band", 500, 608, -1},
        {"far away", 10, 10, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SliderHit(kWindow, row.x, row.y), row.expected);
    }
}

TEST(SliderMapping, PixelToSeekFrame) {
    struct Row {
        const char* name;
        int pixel, frameCount, width;
        // frame may equal the count at the right end, where pixel 640 gives 300. seek is held to
        // the last frame, 299, and to 0 when there are no frames.
        int frame, seek;
    };
    const Row rows[] = {
        {"the middle of a 640-pixel slider over 300 frames is frame 150", 320, 300, 640, 150, 150},
        {"the right end asks for the last frame, not one past it", 640, 300, 640, 300, 299},
        {"the left end is frame 0", 0, 300, 640, 0, 0},
        {"integer division truncates", 1, 300, 640, 0, 0},
        {"3 pixels of 640 over 300 frames", 3, 300, 640, 1, 1},
        {"the longest recording on a wide slider", 1900, 54000, 1900, 54000, 53999},
        // 3500 x 648000 is beyond the range of int: the product must be taken in 64 bits.
        {"a three-hour clip at 60 fps on a 4K slider does not overflow", 3500, 648000, 3840, 590625, 590625},
        {"its right end is its last frame", 3840, 648000, 3840, 648000, 647999},
        {"a clip without frames seeks frame 0, never -1", 320, 0, 640, 0, 0},
        {"a slider without width maps to frame 0", 10, 300, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FrameAtPixel(row.pixel, row.frameCount, row.width), row.frame);
        EXPECT_EQ(SeekFrameAtPixel(row.pixel, row.frameCount, row.width), row.seek);
    }
}

// The reverse of the frame mapping: position * width / frameCount, so 1 * 640 / 300 gives 2. The
// result is held between 0 and the width, and a count of 0 must not be divided by.
TEST(SliderMapping, PlayheadPixel) {
    struct Row {
        const char* name;
        int position, frameCount, width;
        int pixel;
    };
    const Row rows[] = {
        {"half-way through the clip is the middle", 150, 300, 640, 320},
        {"position 0 is the left end", 0, 300, 640, 0},
        {"the position after the last frame is the right end", 300, 300, 640, 640},
        {"a position beyond the count is held at the right end", 400, 300, 640, 640},
        {"a negative position is held at the left end", -5, 300, 640, 0},
        {"a clip without frames keeps the playhead at the left end", 10, 0, 640, 0},
        {"integer division truncates", 1, 300, 640, 2},
        // 3840 x 590625 is beyond the range of int.
        {"a three-hour clip at 60 fps on a 4K slider does not overflow", 590625, 648000, 3840, 3500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlayheadPixel(row.position, row.frameCount, row.width), row.pixel);
    }
}

// One marker far enough in is enough. The end marker's distance is taken from the width: 640 - 637
// = 3 enables the button, 640 - 638 = 2 does not.
TEST(SliderMapping, TrimButtonEnabledOnceAMarkerIsThreePixelsIn) {
    struct Row {
        const char* name;
        int trimStart, trimEnd;
        bool enabled;
    };
    const Row rows[] = {
        {"markers at both ends", 0, 640, false},
        {"both markers 2 pixels in", 2, 638, false},
        {"start marker 3 pixels in", 3, 638, true},
        {"end marker 3 pixels in", 2, 637, true},
        {"start marker 2 pixels in, end at the end", 2, 640, false},
        {"a marked middle range", 100, 300, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TrimButtonEnabled(row.trimStart, row.trimEnd, 640), row.enabled);
    }
}

// A marker is scaled by sliderWidth / markerWidth, multiplying first: 168 * 1344 / 672 = 336, and
// 3 * 445 / 672 is cut to 1. A marker at the full width lands exactly on the new width, so an
// untouched end marker stays at the end.
TEST(SliderMapping, MarkerPixelOnAResizedSlider) {
    struct Row {
        const char* name;
        // markerWidth is the slider width the marker was set on. At 0 there is nothing to scale
        // by, so the marker is returned unchanged.
        int marker, markerWidth, sliderWidth;
        int pixel;
    };
    const Row rows[] = {
        {"on the slider it was set on it stays where it is", 333, 672, 672, 333},
        {"the right end stays the right end of a narrower slider", 672, 672, 445, 445},
        {"the right end stays the right end of a wider slider", 445, 445, 1200, 1200},
        {"the left end stays at 0", 0, 672, 445, 0},
        {"a quarter stays a quarter", 168, 672, 1344, 336},
        {"integer division truncates", 3, 672, 445, 1},
        {"a marker never set is taken as it is", 250, 0, 672, 250},
        // 3000 x 4000000 is beyond the range of int: the product must be taken in 64 bits.
        {"a wide marker width does not overflow", 3000, 4000000, 4000000, 3000},
        {"nor does a wide slider", 3000000, 4000000, 3840, 2880},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MarkerPixel(row.marker, row.markerWidth, row.sliderWidth), row.pixel);
    }
}

}  // namespace
}  // namespace playback
