/*
 * Checks how the formats, sizes and frame intervals a camera lists lead to one pixel format and
 * rate for a wanted setting. Each table row carries a camera's list, the size and rate asked for,
 * and the result expected; a single parameterized test makes the choice for the row and compares
 * it field by field. A separate test looks at the text that reports a rate below the setting.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/camera_format.h"

namespace {

using devices::CameraFormat;
using devices::FourCc;
using devices::FrameInterval;

// Defined above the camera lists because namespace-scope objects in one file are initialised from
// top to bottom, and the lists copy these values.
const std::uint32_t kYuyv = FourCc('Y', 'U', 'Y', 'V');
const std::uint32_t kMjpg = FourCc('M', 'J', 'P', 'G');
const std::uint32_t kH264 = FourCc('H', '2', '6', '4');

// Frames per second as V4L2 lists them: 1/30 s is numerator 1, denominator 30.
FrameInterval Fps(std::uint32_t rate) {
    // An interval is seconds per frame, so the rate goes in the denominator. Rates that are not
    // whole are written out instead: {2, 15} is 2/15 s, or 7.5 frames per second.
    return {1, rate};
}

struct Case {
    const char* sentence;
    std::vector<CameraFormat> formats;
    int width, height, fps;
    // The rows with false here also expect fourcc 0, rate 0 and no short rate.
    bool chosen;
    std::uint32_t fourcc;
    double rate;
    bool rateShort;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside Case; failures
// then show the sentence instead of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.sentence;
}

class ChooseCameraFormatTable : public ::testing::TestWithParam<Case> {};

TEST_P(ChooseCameraFormatTable, PicksTheFormatThatKeepsTheRate) {
    const Case& c = GetParam();
    const devices::FormatChoice choice = devices::ChooseCameraFormat(c.formats, c.width, c.height, c.fps);
    EXPECT_EQ(choice.chosen, c.chosen) << c.sentence;
    EXPECT_EQ(choice.fourcc, c.fourcc) << c.sentence;
    // The tolerance covers floating-point rounding only. The analog card lists 30000/1001, about
    // 29.97, yet its row expects 30: a format that counts as reaching the setting reports the
    // setting's own rate.
    EXPECT_NEAR(choice.rate, c.rate, 1e-9) << c.sentence;
    EXPECT_EQ(choice.rateShort, c.rateShort) << c.sentence;
}

const std::vector<CameraFormat> kUsb720p = {
    {kYuyv, 640, 480, {Fps(30), Fps(15)}},
    {kYuyv, 1280, 720, {Fps(10), {2, 15}, Fps(5)}},  // 10, 7.5, 5
    {kMjpg, 640, 480, {Fps(30)}},
    {kMjpg, 1280, 720, {Fps(30), Fps(15)}},
};
const std::vector<CameraFormat> kUsbFullHd = {
    {kYuyv, 1920, 1080, {Fps(6)}},
    {kYuyv, 1280, 720, {Fps(10)}},
    {kMjpg, 1920, 1080, {Fps(30), Fps(25)}},
    {kMjpg, 1280, 720, {Fps(30)}},
};
// Also serves the row asking for 1920x1080: no nearby size is put in place of one that is not
// listed.
const std::vector<CameraFormat> kUsbVga = {
    {kYuyv, 640, 480, {Fps(30), Fps(15)}},
    {kYuyv, 320, 240, {Fps(30)}},
};
const std::vector<CameraFormat> kAnalogCard = {
    {kYuyv, 720, 480, {{1001, 30000}}},
};
const std::vector<CameraFormat> kSlowCamera = {
    {kMjpg, 1920, 1080, {Fps(15)}},
    {kYuyv, 1920, 1080, {Fps(5)}},
    {kH264, 1920, 1080, {Fps(30)}},  // the back end cannot take it, however fast it is
};

INSTANTIATE_TEST_SUITE_P(
    RealCameras, ChooseCameraFormatTable,
    ::testing::Values(
        Case{"a 720p camera gives raw at 10 at most, so Motion JPEG keeps 30", kUsb720p, 1280, 720, 30, true,
             kMjpg, 30, false},
        Case{"a full-HD camera gives raw at 6, so Motion JPEG keeps 30", kUsbFullHd, 1920, 1080, 30, true,
             kMjpg, 30, false},
        Case{"a camera with raw 640x480 at 30 only stays raw", kUsbVga, 640, 480, 30, true, kYuyv, 30, false},
        Case{"raw is preferred when both reach the rate", kUsb720p, 640, 480, 30, true, kYuyv, 30, false},
        Case{"an analog card's 29.97 counts as 30", kAnalogCard, 720, 480, 30, true, kYuyv, 30, false},
        Case{"a 10 fps setting is kept by the 720p camera's raw format", kUsb720p, 1280, 720, 10, true, kYuyv,
             10, false},
        Case{"nothing reaches 30: the fastest usable format and its rate, said once", kSlowCamera, 1920, 1080,
             30, true, kMjpg, 15, true},
        Case{"a size the camera does not list leaves the choice to the back end", kUsbVga, 1920, 1080, 30,
             false, 0, 0, false},
        Case{"no formats at all (not a V4L2 node)", {}, 1280, 720, 30, false, 0, 0, false},
        Case{"a format without listed intervals is taken at the setting without a notice",
             {{kYuyv, 800, 600, {}}},
             800,
             600,
             30,
             true,
             kYuyv,
             30,
             false},
        Case{"on a tie below the rate raw wins",
             {{kMjpg, 1280, 720, {Fps(20)}}, {kYuyv, 1280, 720, {Fps(20)}}},
             1280,
             720,
             30,
             true,
             kYuyv,
             20,
             true}));

// Only fragments are matched, so the wording around them may change. A whole rate must print
// without decimals, while 7.5 keeps its own.
TEST(RateShortText, NamesSizeAndBothRates) {
    const std::string text = devices::RateShortText(1920, 1080, 15, 30);
    EXPECT_NE(text.find("1920x1080"), std::string::npos) << text;
    EXPECT_NE(text.find("15 frames per second"), std::string::npos) << text;
    EXPECT_NE(text.find("setting: 30"), std::string::npos) << text;
    EXPECT_NE(devices::RateShortText(720, 480, 7.5, 30).find("7.5 frames"), std::string::npos);
}

}  // namespace
