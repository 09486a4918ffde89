// Fitting a picture into a cell, the decode reduction and reading a JPEG's size from its header.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

extern "C" {
#include <jpeglib.h>
}

#include "library/decode.h"
#include "library/fit.h"

using library::CellRect;
using library::FitPicture;

namespace {

// Covers how a picture gets into a cell: the rectangles of FitPicture, the decode scale chosen by
// ReductionFor, and JpegSize, DecodeStill and FirstFrame on good, cut and foreign files. The first
// two are checked as plain arithmetic; the readers get prepared files found through Data() or
// files the last test writes to a temporary folder. In FitCase, iw and ih are the picture's size,
// cw and ch the cell's, and m0 and m1 are compared only when margins is not zero.
struct FitCase {
    const char* name;
    int iw, ih, cw, ch;
    CellRect picture;
    int margins;
    CellRect m0, m1;
};

// The first case traced: inside its one-pixel border the cell has 541x355; 355 * 4 / 3 = 473, less
// 2 gives the width 471. The 70 columns left over split into 36 before and 34 after the picture,
// so 36 + 471 + 34 = 541. In the fourth case the same split of 2 rows gives 2 and 0, and the
// margin of height 0 still counts.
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

// Both sides of the reduced picture must reach the target. 1920x1080 for 541x355: a half is
// 960x540, a quarter 480x270 is too low, so 2. For 300x200 the quarter will do, but an eighth,
// 240x135, is too small. A target without width gets 1.
TEST(ReductionFor, TheLargestThatStillCoversTheTarget) {
    EXPECT_EQ(library::ReductionFor(1920, 1080, 91, 68), 8);    // a thumbnail slot
    EXPECT_EQ(library::ReductionFor(1920, 1080, 541, 355), 2);  // a pane of a 1280x720 window
    EXPECT_EQ(library::ReductionFor(1920, 1080, 300, 200), 4);
    EXPECT_EQ(library::ReductionFor(1920, 1080, 1099, 714), 1);
    EXPECT_EQ(library::ReductionFor(640, 480, 91, 68), 4);  // 80x60 would be smaller than the slot
    EXPECT_EQ(library::ReductionFor(640, 480, 0, 10), 1);
}

// Without the variable the path is relative, so the test must then run from the folder that holds
// tests/data.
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
    // size is that of the picture in the file, not of the reduced pixels: 64x48 beside 8 decoded
    // columns, an eighth.
    EXPECT_EQ(d.size, cv::Size(64, 48));
    EXPECT_EQ(d.pixels.cols, 8);
}

TEST(JpegSize, NoSizeAndNoPictureForAFileThatIsNoJpeg) {
    EXPECT_FALSE(library::JpegSize(Data("library_not_a_jpeg.jpg")).has_value());
    EXPECT_FALSE(library::JpegSize(Data("does_not_exist.jpg")).has_value());
    EXPECT_TRUE(library::DecodeStill(Data("library_not_a_jpeg.jpg"), cv::Size(10, 10)).pixels.empty());
    // Starts at -1, so the 0 checked at the end must have been stored by FirstFrame although it
    // failed.
    int frames = -1;
    EXPECT_TRUE(library::FirstFrame(Data("library_not_a_jpeg.jpg"), &frames).pixels.empty());
    EXPECT_TRUE(library::FirstFrame(Data("does_not_exist.wmv"), &frames).pixels.empty());
    EXPECT_EQ(frames, 0);
}

// Writes a 4-component (CMYK) JPEG of one colour: a kind of JPEG libjpeg does not turn into BGR itself.
bool WriteCmykJpeg(const std::string& path, int w, int h, const unsigned char cmyk[4]) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // Set before jpeg_create_compress, which may already report an error. The standard handler
    // ends the process on a fatal one, so the calls below return no status to check.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // Reads in_color_space, which therefore has to be set first. The next call keeps the file in
    // plain CMYK rather than YCCK.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_CMYK);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 4);
    for (int x = 0; x < w; ++x) std::copy(cmyk, cmyk + 4, row.begin() + 4 * x);
    // next_scanline is advanced by jpeg_write_scanlines itself; the same row is written for the
    // whole height.
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    // Writes out what libjpeg still holds, so it has to come before fclose.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}

TEST(DecodeStill, EveryKindOfJpegAStillMayBeIsDecodedReduced) {
    // mkdtemp writes the final name over the X's, hence an array and not a pointer to a literal.
    char folder[] = "/tmp/vistrel-decode-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string dir = std::string(folder) + "/";

    cv::Mat colour(480, 640, CV_8UC3, cv::Scalar(40, 90, 200));
    colour.rowRange(0, 240).setTo(cv::Scalar(200, 60, 30));  // blue above, orange below
    ASSERT_TRUE(cv::imwrite(dir + "colour.jpg", colour));
    ASSERT_TRUE(cv::imwrite(dir + "grey.jpg", cv::Mat(480, 640, CV_8UC1, cv::Scalar(120))));
    const unsigned char cmyk[4] = {255, 128, 0, 255};  // as Adobe writes it, inverted
    ASSERT_TRUE(WriteCmykJpeg(dir + "cmyk.jpg", 640, 480, cmyk));
    // The first part of a colour file: libjpeg fills what is missing, the top half is still there.
    {
        std::ifstream in(dir + "colour.jpg", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The temporary stream is closed at the end of the statement, so cut.jpg is fully written
        // before the loop decodes it.
        std::ofstream(dir + "cut.jpg", std::ios::binary) << bytes.substr(0, bytes.size() * 3 / 5);
    }

    struct Case {
        const char* file;
        cv::Size target;
        cv::Size reduced;         // the decoded pixels
        int type;                 // screen pixels from libjpeg; BGR from the fallback decoder
        std::optional<cv::Vec3b> top;  // B, G, R a quarter down the picture
    };
    // From 640x480, the target 80x60 is met exactly by an eighth and 160x120 by a quarter; 300x200
    // needs a half, 320x240, because a quarter is too small.
    const Case cases[] = {
        {"colour.jpg", {80, 60}, {80, 60}, CV_8UC4, cv::Vec3b(200, 60, 30)},
        {"colour.jpg", {300, 200}, {320, 240}, CV_8UC4, cv::Vec3b(200, 60, 30)},
        {"grey.jpg", {80, 60}, {80, 60}, CV_8UC4, cv::Vec3b(120, 120, 120)},
        {"cmyk.jpg", {160, 120}, {160, 120}, CV_8UC3, std::nullopt},
        {"cut.jpg", {160, 120}, {160, 120}, CV_8UC4, cv::Vec3b(200, 60, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const library::Decoded d = library::DecodeStill(dir + c.file, c.target);
        ASSERT_FALSE(d.pixels.empty());
        EXPECT_EQ(d.size, cv::Size(640, 480));
        EXPECT_EQ(d.pixels.size(), c.reduced);
        ASSERT_EQ(d.pixels.type(), c.type);
        // The CMYK case has to leave here: its pixels have three bytes, and reading them as Vec4b
        // below would be wrong.
        if (!c.top) continue;
        // A quarter down is the middle of the upper colour, away from the edge at half height and
        // inside the part that cut.jpg still has.
        const cv::Vec4b p = d.pixels.at<cv::Vec4b>(d.pixels.rows / 4, d.pixels.cols / 2);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(p[ch], (*c.top)[ch], 6) << "channel " << ch;
        EXPECT_EQ(p[3], 255);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
