// The main window's geometry for real window sizes, and the cell under a point.
#include <utility>

#include <gtest/gtest.h>

#include "screen/layout.h"

using screen::DisplayMode;
using screen::Layout;
using screen::Rect;
namespace id = screen::id;

namespace {

// A client size and a capture size, with the picture rectangle and the settings text they must
// lead to.
struct PictureCase {
    const char* name;
    int clientW, clientH, captureW, captureH;
    Rect picture;
    const char* setting;
};

// The picture keeps the capture's shape to within a pixel: 672x504 is 4:3 like 640x480. Its centre
// lies at half the client width and five pixels above half the height, so for 1280x720 304 + 672 /
// 2 = 640 and 103 + 504 / 2 = 355. The 800x400 row is centred near x 425, half of 850, which shows
// that the raised size was used.
const PictureCase kPictureCases[] = {
    {"a 1280x720 client with a 640x480 capture gets a 672x504 picture",
     1280,
     720,
     640,
     480,
     {304, 103, 672, 504},
     "672,504"},
    {"a client below 850x500 is laid out as 850x500", 800, 400, 640, 480, {210, 84, 429, 322}, "429,322"},
    {"a tall client grows the picture by a fifth of the room beyond the capture height",
     1100,
     1000,
     640,
     480,
     {177, 215, 746, 560},
     "746,560"},
    {"a capture taller than the room keeps the provisional height",
     1280,
     720,
     1920,
     1080,
     {158, 84, 963, 542},
     "963,542"},
    {"a narrow client fits a wide capture by its width",
     900,
     1000,
     1920,
     1080,
     {142, 322, 616, 346},
     "616,346"},
    {"a capture size that does not parse is laid out as 640x480 instead of dividing by zero",
     1280,
     720,
     0,
     -1,
     {304, 103, 672, 504},
     "672,504"},
};

TEST(Layout, PictureAreaAndSetting) {
    for (const PictureCase& c : kPictureCases) {
        SCOPED_TRACE(c.name);
        const auto r = Layout(c.clientW, c.clientH, c.captureW, c.captureH);
        // The parentheses around the Rect are needed because the macro would otherwise take its
        // commas as argument separators.
        EXPECT_EQ((Rect{r.pictureLeft, r.pictureTop, r.pictureWidth, r.pictureHeight}), c.picture);
        EXPECT_EQ(screen::PictureSizeSetting(r), c.setting);
        // The result reports the client size as it was passed in, even when the layout worked with
        // a larger one: the 800x400 row expects 800 and 400 here, not 850 and 500.
        EXPECT_EQ(r.clientWidth, c.clientW);
        EXPECT_EQ(r.clientHeight, c.clientH);
        // The slider starts three pixels below the picture, for example 103 + 504 + 3 = 610, the y
        // of the slider strip in the control table.
        EXPECT_EQ(r.sliderTop, c.picture.y + c.picture.h + 3);
        EXPECT_EQ(r.controls.at(id::View), c.picture);
        EXPECT_EQ(r.controls.at(id::Picture), c.picture);
        // A cell's rectangle is optional; an absent one compares unequal to any Rect, so a missing
        // view fails here without being dereferenced.
        EXPECT_EQ(r.cellRects[14], c.picture);
    }
}

// One control's expected rectangle. The control is given by its number, the key in the layout's
// map, and by its cell where it has one.
struct ControlCase {
    const char* name;
    int clientW, clientH;
    int control;
    Rect rect;
    int cell;  // -1: no cell
};

// The numbers hang together. Slots are one pixel apart, so slot 9 lies at 2 + 9 * 71 = 641. Panes
// start one pixel right of the slots, 2 + 93 + 1 = 96, but never left of 85, which is why 64-pixel
// slots leave a wider gap. Panes are two pixels apart: 96 + 543 + 2 = 641 across and 2 + 357 + 2 =
// 361 down.
const ControlCase kControlCases[] = {
    {"slot 0 of a 1280x720 client is 93x70 at the top", 1280, 720, 1001, {2, 2, 93, 70}, 0},
    {"slot 9 of a 1280x720 client lies at y 641", 1280, 720, 1014, {2, 641, 93, 70}, 9},
    {"slots wider than 82 move pane 10 right of them", 1280, 720, 1015, {96, 2, 543, 357}, 10},
    {"pane 11 lies two pixels right of pane 10", 1280, 720, 1016, {641, 2, 543, 357}, 11},
    {"pane 12 starts below pane 10", 1280, 720, 1017, {96, 361, 543, 357}, 12},
    {"pane 13 is the bottom right", 1280, 720, 1018, {641, 361, 543, 357}, 13},
    {"the large area spans from the slots to the button column", 1280, 720, 1045, {95, 2, 1101, 716}, -1},
    {"the trim button is centred under the slider, at most 220 wide",
     1280,
     720,
     1028,
     {530, 668, 220, 32},
     23},
    {"the still button sits right of the picture", 1280, 720, 1046, {984, 103, 55, 76}, 22},
    {"deint below the still button", 1280, 720, 1048, {984, 185, 55, 55}, 24},
    {"deinton below deint", 1280, 720, 1060, {984, 242, 55, 55}, 25},
    {"record in the button column", 1280, 720, 1049, {1196, 84, 82, 80}, 26},
    {"date search in the button column", 1280, 720, 1050, {1196, 288, 82, 80}, 21},
    {"the ID readout is one pixel wider than the counters", 1280, 720, 1035, {1196, 186, 83, 22}, -1},
    {"backup sits two buttons above the bottom", 1280, 720, 1056, {1196, 556, 82, 80}, -1},
    {"the frames lie exactly over the menu button", 1280, 720, 1021, {1196, 638, 82, 80}, -1},
    {"the menu button", 1280, 720, 1057, {1196, 638, 82, 80}, -1},
    {"stop sits above the picture, left of its middle", 1280, 720, 1007, {556, 21, 82, 80}, -1},
    {"stopDisp right of stop", 1280, 720, 1009, {642, 21, 82, 80}, -1},
    {"the time strip overlaps the picture's top by five pixels", 1280, 720, 1030, {304, 78, 672, 30}, -1},
    {"the slider strip reaches ten pixels beyond the picture on each side",
     1280,
     720,
     1038,
     {294, 610, 692, 58},
     -1},
    {"a small client has 64x48 slots at pitch 49", 800, 400, 1003, {2, 51, 64, 48}, 1},
    {"narrow slots leave the panes at x 85", 800, 400, 1015, {85, 2, 339, 247}, 10},
    {"small client: pane 13", 800, 400, 1018, {426, 251, 339, 247}, 13},
};

TEST(Layout, ControlRectanglesAndCells) {
    for (const ControlCase& c : kControlCases) {
        SCOPED_TRACE(c.name);
        const auto r = Layout(c.clientW, c.clientH, 640, 480);
        // The lookup below would throw for an absent control, so this stops first. ASSERT leaves
        // the whole test, and the rows after a missing control are then not checked.
        ASSERT_TRUE(r.controls.count(c.control));
        EXPECT_EQ(r.controls.at(c.control), c.rect);
        // The value -1 must not be used as an index; for a real cell the rectangle has to agree
        // with that of its control.
        if (c.cell >= 0) {
            EXPECT_EQ(r.cellRects[c.cell], c.rect);
        }
    }
}

TEST(Layout, EveryControlIsPlacedAndCells15To20CarryNoRectangle) {
    const auto r = Layout(1280, 720, 640, 480);
    for (int c : screen::AllControlIds()) {
        // Ok and Cancel are the two ids exempt from having a place in the layout.
        if (c == id::Ok || c == id::Cancel) continue;
        EXPECT_TRUE(r.controls.count(c)) << c;
    }
    for (int cell = 15; cell <= 20; ++cell) EXPECT_FALSE(r.cellRects[cell].has_value()) << cell;
}

// A point in client coordinates, the mode it is clicked in, and the cell expected, with -1 for
// none.
struct HitCase {
    const char* name;
    DisplayMode mode;
    int x, y;
    int cell;
};

// Rectangles include their first pixel and exclude x + w and y + h: slot 0 covers x 2 to 94 and y
// 2 to 71, so x 95 and y 72 miss it. The point 400,200 lies in both pane 10 and the view;
// FourStills answers 10 and Playback 14. At 639,360 no pane matches, so the view below gets it.
const HitCase kHitCases[] = {
    {"nothing is hit in Live, not even a slot", DisplayMode::Live, 10, 10, -1},
    {"the top-left pixel of a slot is inside it", DisplayMode::FourStills, 2, 2, 0},
    {"the pixel right of a slot is outside it", DisplayMode::FourStills, 95, 10, -1},
    {"the one-pixel gap between two slots belongs to neither", DisplayMode::FourStills, 10, 72, -1},
    {"the top row of slot 1", DisplayMode::FourStills, 10, 73, 1},
    {"a pane over the hidden view wins in FourStills", DisplayMode::FourStills, 400, 200, 10},
    {"the gap between the panes falls to the view in FourStills", DisplayMode::FourStills, 639, 360, 14},
    {"the view wins over the hidden pane in Playback", DisplayMode::Playback, 400, 200, 14},
    {"the view wins over the hidden pane in SingleStill", DisplayMode::SingleStill, 700, 400, 14},
    {"outside the picture a hidden pane still answers in Playback", DisplayMode::Playback, 100, 400, 12},
    {"a slot answers in Playback", DisplayMode::Playback, 10, 10, 0},
    {"the button column is no library cell", DisplayMode::FourStills, 1200, 100, -1},
};

TEST(Layout, HitTest) {
    // One layout serves all rows, since the mode goes to HitTest and not to Layout.
    const auto r = Layout(1280, 720, 640, 480);
    for (const HitCase& c : kHitCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screen::HitTest(r, c.x, c.y, c.mode), c.cell);
    }
}

}  // namespace

// The window is never made smaller than the client area the layout raises a smaller one to: at that size
// every control lies inside it, for captures of every shape.
TEST(Layout, AtTheMinimumClientSizeEveryControlLiesInside) {
    // The captures are 4:3, 16:9 and 5:4, because the picture's shape moves the controls placed
    // around it.
    for (const auto& [captureW, captureH] :
         {std::pair{640, 480}, std::pair{1920, 1080}, std::pair{720, 576}}) {
        const auto r = Layout(screen::kMinimumClientWidth, screen::kMinimumClientHeight, captureW, captureH);
        for (const auto& [control, rect] : r.controls) {
            EXPECT_GE(rect.x, 0) << control;
            EXPECT_GE(rect.y, 0) << control;
            // The right edge is exclusive, so touching the client width is allowed. The capture
            // width in the message tells which of the three shapes failed.
            EXPECT_LE(rect.x + rect.w, screen::kMinimumClientWidth) << control << " with " << captureW;
            EXPECT_LE(rect.y + rect.h, screen::kMinimumClientHeight) << control << " with " << captureW;
        }
    }
}

// The archive's line sits inside the window, below the slider, clear of the trim button, and wide enough
// for "Archive: 12 waiting".
TEST(Layout, TheArchiveLineLiesBesideTheTrimButtonInsideTheWindow) {
    for (const auto& [width, height] : {std::pair{screen::kMinimumClientWidth, screen::kMinimumClientHeight},
                                        std::pair{1920, 1080}, std::pair{1280, 1024}}) {
        const auto r = Layout(width, height, 1920, 1080);
        const screen::Rect line = r.archiveStatus;
        const screen::Rect trim = r.controls.at(screen::id::Trim);
        const screen::Rect slider = r.controls.at(screen::id::SliderStrip);
        EXPECT_GE(line.w, 140) << width;
        // Ending at or before the trim button's left edge also keeps the line clear of the
        // window's right edge, so that side needs no check of its own.
        EXPECT_LE(line.x + line.w, trim.x) << width;
        EXPECT_GE(line.y, slider.y + slider.h) << width;
        EXPECT_LE(line.y + line.h, height) << width;
        EXPECT_GE(line.x, 0) << width;
    }
}
