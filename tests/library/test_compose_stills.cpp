// The print composite: canvas sizes and picture origins of the three layouts, pixel by pixel, scaling of a
// larger still, white places for missing stills, and the pane-10 case that has no size to compose at.
#include "library/compose_stills.h"

#include <array>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "storage/temp_folder.h"

using library::ComposeCanvas;
using library::ComposeStills;
using library::PrintLayout;

namespace {

// Checks the composite at two levels: ComposeCanvas on pictures in memory, compared exactly with a
// table of rectangles, and ComposeStills from files to the written JPEG, compared with a
// tolerance. Array index i stands for pane 10 + i, and its picture is painted in kColours[i], so a
// picture in the wrong place shows up as a wrong colour.
const cv::Vec3b kWhite(255, 255, 255);
// One distinct colour per pane 10..13 (none of them white, none close to it).
const std::array<cv::Vec3b, 4> kColours = {cv::Vec3b(200, 0, 0), cv::Vec3b(0, 200, 0), cv::Vec3b(0, 0, 200),
                                           cv::Vec3b(100, 50, 20)};

// With one colour throughout, resizing has nothing to blend, so the exact comparison also holds
// for scaled stills.
cv::Mat Solid(cv::Size size, cv::Vec3b colour) {
    return cv::Mat(size, CV_8UC3, cv::Scalar(colour[0], colour[1], colour[2]));
}

// What each canvas pixel must be: the colour of the pane whose rectangle holds it, else white.
void ExpectExactly(const cv::Mat& canvas, const std::array<std::optional<cv::Rect>, 4>& places) {
    // Both loops stop at five wrong pixels; a shifted picture on a 1290x970 canvas would otherwise
    // report them by the hundred thousand.
    int wrong = 0;
    for (int y = 0; y < canvas.rows && wrong < 5; ++y) {
        for (int x = 0; x < canvas.cols && wrong < 5; ++x) {
            cv::Vec3b expected = kWhite;
            // Rect::contains leaves out the right and bottom edge: a 640-wide place at x = 0 holds
            // columns 0..639, and column 640 must already be white.
            for (std::size_t i = 0; i < places.size(); ++i)
                if (places[i] && places[i]->contains(cv::Point(x, y))) expected = kColours[i];
            if (canvas.at<cv::Vec3b>(y, x) != expected) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        }
    }
}

}  // namespace

TEST(ComposeStills, EachLayoutHasItsCanvasAndOrigins) {
    const cv::Size s(640, 480);
    struct Row {
        const char* name;
        PrintLayout layout;
        cv::Size canvas;
        std::array<std::optional<cv::Rect>, 4> places;
    };
    // For 640x480 stills the full canvas is 2 * 640 + 10 = 1290 by 2 * 480 + 10 = 970, and the
    // upper pair starts at 480 / 2 = 240. Pane 12 at x = 1 leaves column 0 white and 9 white
    // columns before pane 13.
    const Row rows[] = {
        {"left two: pane 12 below pane 10 after a 10-pixel gap",
         PrintLayout::kLeftTwo,
         cv::Size(640, 970),
         {cv::Rect(0, 0, 640, 480), std::nullopt, cv::Rect(0, 490, 640, 480), std::nullopt}},
        {"upper two: both in the middle band of a four-picture canvas",
         PrintLayout::kUpperTwo,
         cv::Size(1290, 970),
         {cv::Rect(0, 240, 640, 480), cv::Rect(650, 240, 640, 480), std::nullopt, std::nullopt}},
        {"all four: pane 12 starts at x = 1",
         PrintLayout::kAllFour,
         cv::Size(1290, 970),
         {cv::Rect(0, 0, 640, 480), cv::Rect(650, 0, 640, 480), cv::Rect(1, 490, 640, 480),
          cv::Rect(650, 490, 640, 480)}},
    };
    std::array<cv::Mat, 4> panes;
    // All four panes are filled for each layout, so a two-picture layout must also leave the other
    // two out.
    for (std::size_t i = 0; i < 4; ++i) panes[i] = Solid(s, kColours[i]);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const cv::Mat canvas = ComposeCanvas(row.layout, panes);
        ASSERT_EQ(canvas.size(), row.canvas);
        ASSERT_EQ(canvas.type(), CV_8UC3);
        ExpectExactly(canvas, row.places);
    }
}

// Canvas 2 * 4 + 10 = 18 by 2 * 5 + 10 = 20; the pictures start at row 5 / 2 = 2, the second at
// column 4 + 10 = 14.
TEST(ComposeStills, OddHeightPutsTheUpperTwoAtHalfTheHeightRoundedDown) {
    std::array<cv::Mat, 4> panes = {Solid({4, 5}, kColours[0]), Solid({4, 5}, kColours[1]), {}, {}};
    const cv::Mat canvas = ComposeCanvas(PrintLayout::kUpperTwo, panes);
    ASSERT_EQ(canvas.size(), cv::Size(18, 20));
    ExpectExactly(canvas, {cv::Rect(0, 2, 4, 5), cv::Rect(14, 2, 4, 5), std::nullopt, std::nullopt});
}

// Pane 11 comes at twice pane 10's size and pane 13 at half of it; both must fill exactly 640x480.
TEST(ComposeStills, ALargerStillIsScaledToPaneTenAndAMissingOneLeavesWhite) {
    std::array<cv::Mat, 4> panes = {
        Solid({640, 480}, kColours[0]), Solid({1280, 960}, kColours[1]), {}, Solid({320, 240}, kColours[3])};
    const cv::Mat canvas = ComposeCanvas(PrintLayout::kAllFour, panes);
    ASSERT_EQ(canvas.size(), cv::Size(1290, 970));
    ExpectExactly(canvas, {cv::Rect(0, 0, 640, 480), cv::Rect(650, 0, 640, 480), std::nullopt,
                           cv::Rect(650, 490, 640, 480)});
}

// The canvas takes its size from pane 10, so the stills in panes 11 and 12 do not help.
TEST(ComposeStills, NoPaneTenGivesNoCanvas) {
    std::array<cv::Mat, 4> panes = {
        cv::Mat(), Solid({64, 48}, kColours[1]), Solid({64, 48}, kColours[2]), {}};
    EXPECT_TRUE(ComposeCanvas(PrintLayout::kAllFour, panes).empty());
}

TEST(ComposeStills, WritesTheCompositeToTheDataFolderUnderTheLayoutsName) {
    TempFolder save;
    TempFolder data;
    ASSERT_FALSE(save.path().empty());
    std::filesystem::create_directories(save.path() + "2024");
    // Names relative to the save folder: entries 0 and 1 belong to panes 10 and 11, an empty entry
    // has no still.
    const std::array<std::string, 5> list = {"2024/0000123420240615103045.jpg",
                                             "2024/0000123420240615103046.jpg", "", "", ""};
    // PNG-free check of placement: solid stills survive JPEG closely enough to tell pane from gap.
    ASSERT_TRUE(cv::imwrite(save.path() + list[0], Solid({64, 48}, kColours[0])));
    ASSERT_TRUE(cv::imwrite(save.path() + list[1], Solid({64, 48}, kColours[1])));
    const auto out = ComposeStills(PrintLayout::kUpperTwo, save.path(), list, data.path());
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.compositePath, data.path() + "2pics_upper.jpg");
    const cv::Mat back = cv::imread(out.compositePath, cv::IMREAD_COLOR);  // a fresh decode
    // 2 * 64 + 10 = 138 by 2 * 48 + 10 = 106. The band covers rows 24..71, with the pictures in
    // columns 0..63 and 74..137; the probes below are given as row, column.
    ASSERT_EQ(back.size(), cv::Size(138, 106));
    auto near = [](cv::Vec3b a, cv::Vec3b b) { return cv::norm(a, b, cv::NORM_INF) < 24; };
    EXPECT_TRUE(near(back.at<cv::Vec3b>(5, 30), kWhite));         // above the band
    EXPECT_TRUE(near(back.at<cv::Vec3b>(48, 30), kColours[0]));   // pane 10
    EXPECT_TRUE(near(back.at<cv::Vec3b>(48, 100), kColours[1]));  // pane 11
    EXPECT_TRUE(near(back.at<cv::Vec3b>(100, 100), kWhite));      // below the band
    // Nothing but the composite is left in the data folder: the temporary file was renamed.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(data.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(ComposeStills, AMissingOrUnreadablePaneTenIsAFailureToTellNotACrash) {
    TempFolder save;
    TempFolder data;
    WriteFileBytes(save.path() + "2024/0000123420240615103045.jpg", "not a picture");
    struct Row {
        const char* name;
        std::string pane10;
    };
    // Three ways for pane 10 to give no picture. The rows share one data folder, so a composite
    // left behind by any of them fails the check for 2pics.jpg.
    const Row rows[] = {{"empty entry", ""},
                        {"unreadable file", "2024/0000123420240615103045.jpg"},
                        {"file gone", "2024/0000123420240615999999.jpg"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::array<std::string, 5> list = {row.pane10, "", "", "", ""};
        const auto out = ComposeStills(PrintLayout::kLeftTwo, save.path(), list, data.path());
        EXPECT_FALSE(out.ok);
        EXPECT_FALSE(out.error.empty());
        EXPECT_FALSE(std::filesystem::exists(data.path() + "2pics.jpg"));
    }
}
