// Fitting a picture into a cell, the decode reduction and reading a JPEG's size from its header.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "library/decode.h"
#include "library/fit.h"

using library::CellRect;
using library::FitPicture;

namespace {

struct FitCase {
    const char* name;
    int iw, ih, cw, ch;
    CellRect picture;
    int margins;
    CellRect m0, m1;
};

const FitCase kFitCases[] = {
    {"a 4:3 picture in a 543x357 pane is narrowed and centred, margins left and right",
     640,
     480,
     543,
     357,
     {37, 1, 471, 355},
     2,
     {1, 1, 36, 355},
     {508, 1, 34, 355}},
    {"a 16:9 picture in a 4:3 cell is lowered, margins above and below",
     1920,
     1080,
     402,
     302,
     {1, 40, 400, 223},
     2,
     {1, 1, 400, 39},
     {1, 263, 400, 37}},
    {"a 16:9 picture in a 1101x716 large area",
     1920,
     1080,
     1101,
     716,
     {1, 51, 1099, 616},
     2,
     {1, 1, 1099, 50},
     {1, 667, 1099, 48}},
    {"a picture of the cell's own shape leaves only the two-pixel shrink as margins",
     640,
     480,
     642,
     482,
     {1, 3, 640, 478},
     2,
     {1, 1, 640, 2},
     {1, 481, 640, 0}},
    {"a picture without size draws nothing and divides by nothing", 0, 0, 100, 80, {1, 1, 98, 78}, 0, {}, {}},
};

TEST(FitPicture, Cases) {
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.name);
        const auto f = FitPicture(c.iw, c.ih, c.cw, c.ch);
        EXPECT_EQ(f.picture, c.picture);
        ASSERT_EQ(f.marginCount, c.margins);
        if (c.margins) {
            EXPECT_EQ(f.margins[0], c.m0);
            EXPECT_EQ(f.margins[1], c.m1);
        }
    }
}

TEST(ReductionFor, TheLargestThatStillCoversTheTarget) {
    EXPECT_EQ(library::ReductionFor(1920, 1080, 91, 68), 8);    // a thumbnail slot
    EXPECT_EQ(library::ReductionFor(1920, 1080, 541, 355), 2);  // a pane of a 1280x720 window
    EXPECT_EQ(library::ReductionFor(1920, 1080, 300, 200), 4);
    EXPECT_EQ(library::ReductionFor(1920, 1080, 1099, 714), 1);
    EXPECT_EQ(library::ReductionFor(640, 480, 91, 68), 4);  // 80x60 would be smaller than the slot
    EXPECT_EQ(library::ReductionFor(640, 480, 0, 10), 1);
}

std::string Data(const char* name) {
    const char* dir = std::getenv("VISTREL_TEST_DATA");
    return std::string(dir ? dir : "tests/data") + "/" + name;
}

TEST(JpegSize, FindsTheFrameHeaderBehindAnExifBlock) {
    const auto size = library::JpegSize(Data("library_app1_before_frame_header.jpg"));
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 64);
    EXPECT_EQ(size->height, 48);
    // The same file decodes, reduced or not.
    const auto d = library::DecodeStill(Data("library_app1_before_frame_header.jpg"), cv::Size(8, 6));
    ASSERT_FALSE(d.pixels.empty());
    EXPECT_EQ(d.size, cv::Size(64, 48));
    EXPECT_EQ(d.pixels.cols, 8);
}

TEST(JpegSize, NoSizeAndNoPictureForAFileThatIsNoJpeg) {
    EXPECT_FALSE(library::JpegSize(Data("library_not_a_jpeg.jpg")).has_value());
    EXPECT_FALSE(library::JpegSize(Data("does_not_exist.jpg")).has_value());
    EXPECT_TRUE(library::DecodeStill(Data("library_not_a_jpeg.jpg"), cv::Size(10, 10)).pixels.empty());
    int frames = -1;
    EXPECT_TRUE(library::FirstFrame(Data("library_not_a_jpeg.jpg"), &frames).pixels.empty());
    EXPECT_TRUE(library::FirstFrame(Data("does_not_exist.wmv"), &frames).pixels.empty());
    EXPECT_EQ(frames, 0);
}

}  // namespace
