/*
 * Checks how a camera frame becomes a picture of the display area's size: how often it is halved
 * first, which pixels come out, and who holds the buffer they lie in. Colour frames are compared
 * bit for bit with a reference built step by step from OpenCV calls, while yuv420p frames go
 * through another filter and are compared within a tolerance. The remaining tests follow the
 * buffer count and data pointers through a scaler's life, so they depend on how long each returned
 * picture is held.
 */
#include <vector>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "capture/display_scaler.h"
#include "pixel_checks.h"
#include "yuv_support.h"

namespace {

using capture::DisplayFrame;
using capture::DisplayScaler;
using capture_test::SamePixels;

// A frame with fine detail and a different value in every pixel, so any wrong filter or stale pixel shows.
cv::Mat Frame(cv::Size size, int seed) {
    // The seed is added to all three channels modulo 256, so frames made with seeds 1 and 2 differ
    // in every pixel, and a picture left over from an earlier frame cannot pass for the new one.
    cv::Mat frame(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>((x * 7 + seed) & 0xff),
                                                  static_cast<uchar>((y * 5 + seed) & 0xff),
                                                  static_cast<uchar>(((x ^ y) + seed) & 0xff));
    return frame;
}

struct HalvingRow {
    const char* sentence;
    cv::Size from, to;
    // Counts how often both sides can be divided by two without a remainder while the result still
    // covers the target in both directions.
    int halvings;
};

class DisplayHalvingsRows : public testing::TestWithParam<HalvingRow> {};

TEST_P(DisplayHalvingsRows, Counts) {
    EXPECT_EQ(capture::DisplayHalvings(GetParam().from, GetParam().to), GetParam().halvings)
        << GetParam().sentence;
}

// For 1280x720 to 40x20 the sizes run 640x360, 320x180, 160x90, 80x45. The last is still twice the
// target, but 45 is odd, so the count ends at 4. For 400x225, full HD goes to 960x540 and 480x270,
// and 480 is less than twice 400. An empty target needs its own answer, since every size is at
// least twice zero.
INSTANTIATE_TEST_SUITE_P(
    Rows, DisplayHalvingsRows,
    testing::Values(
        HalvingRow{"full HD on the smallest window: once, then linear", {1920, 1080}, {566, 318}, 1},
        HalvingRow{"full HD on a full-HD screen: linear only", {1920, 1080}, {1603, 902}, 0},
        HalvingRow{"exactly half", {1920, 1080}, {960, 540}, 1},
        HalvingRow{"a quarter or less: twice", {1920, 1080}, {400, 225}, 2},
        HalvingRow{"twice as wide but not twice as high: linear only", {1920, 1080}, {900, 600}, 0},
        HalvingRow{"an odd side cannot be halved exactly", {1919, 1080}, {400, 225}, 0},
        HalvingRow{"stops where a side turns odd", {1280, 720}, {40, 20}, 4},
        HalvingRow{"a small camera in a large area", {640, 480}, {1200, 900}, 0},
        HalvingRow{"no area yet", {640, 480}, {0, 0}, 0}));

// What the picture area should get, computed step by step.
cv::Mat Expected(const cv::Mat& frame, cv::Size to, int halvings) {
    // Every step rounds to 8 bits, so an exact comparison needs this order: halvings first, then
    // the linear step, then the alpha channel. With two halvings 1920x1080 passes through 960x540
    // and 480x270 before it reaches its final size.
    cv::Mat current = frame.clone();
    for (int i = 0; i < halvings; ++i) {
        cv::Mat half;
        // At exactly two to one, INTER_AREA gives the mean of each 2x2 block, so no source pixel
        // is skipped.
        cv::resize(current, half, {current.cols / 2, current.rows / 2}, 0, 0, cv::INTER_AREA);
        current = half;
    }
    cv::Mat scaled, out;
    cv::resize(current, scaled, to, 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(scaled, out, cv::COLOR_BGR2BGRA);
    return out;
}

TEST(DisplayScaler, AveragesByHalvesThenInterpolatesAndLeavesTheFrameAlone) {
    DisplayScaler scaler;
    const struct {
        cv::Size from, to;
        int halvings;
    } cases[] = {{{1920, 1080}, {566, 318}, 1},
                 {{960, 540}, {566, 318}, 0},
                 {{1920, 1080}, {400, 225}, 2},
                 {{640, 360}, {1200, 700}, 0}};
    for (const auto& c : cases) {
        const cv::Mat frame = Frame(c.from, 3);
        // A plain cv::Mat copy would share the frame's pixels and change along with them; only a
        // clone can reveal a write.
        const cv::Mat before = frame.clone();
        const DisplayFrame shown = scaler.scale(frame, c.to);
        // A DisplayFrame can be empty, so this must stop the test before the picture is
        // dereferenced.
        ASSERT_TRUE(shown);
        EXPECT_TRUE(SamePixels(*shown, Expected(before, c.to, c.halvings))) << c.from << " to " << c.to;
        EXPECT_TRUE(SamePixels(frame, before)) << "the frame itself is only read";
        EXPECT_NE(shown->data, frame.data);
    }
}

// A smooth picture with edges: what the camera shows, for comparing one scaling with another.
cv::Mat Scene(cv::Size size) {
    // Yuv420p keeps one colour sample for each 2x2 block, so the scene uses slow gradients and
    // large shapes that survive this. Multiplying before dividing matters in the integer
    // arithmetic: x / size.width alone would be 0 in every column.
    cv::Mat scene(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            scene.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(40 + 150 * x / size.width),
                                                  static_cast<uchar>(60 + 120 * y / size.height), 140);
    cv::circle(scene, {size.width / 2, size.height / 2}, size.height / 3, cv::Scalar(40, 60, 220), cv::FILLED);
    cv::rectangle(scene, cv::Rect(size.width / 8, size.height / 8, size.width / 5, size.height / 6),
                  cv::Scalar(240, 240, 240), cv::FILLED);
    return scene;
}

// A live frame goes from yuv420p to the screen's pixels at the area's size in one pass: what converting it
// to BGR and scaling that gave, within the difference of two good filters, and opaque.
TEST(DisplayScaler, ALiveFrameIsConvertedAndScaledInOnePass) {
    DisplayScaler scaler;
    // The cases cover two reductions that the reference halves once, an unchanged size that needs
    // conversion only, and an enlargement.
    const struct {
        cv::Size from, to;
    } cases[] = {{{1920, 1080}, {566, 318}}, {{1280, 720}, {400, 225}}, {{640, 480}, {640, 480}}, {{640, 360}, {1200, 700}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        const media::YuvFrame frame = capture_test::ToYuv(Scene(c.from));
        ASSERT_FALSE(frame.empty());
        const cv::Mat before = frame.buffer().clone();
        const DisplayFrame shown = scaler.scale(frame, c.to);
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->size(), c.to);
        ASSERT_EQ(shown->type(), CV_8UC4);
        EXPECT_TRUE(SamePixels(frame.buffer(), before)) << "the frame itself is only read";

        cv::Mat bgr;
        ASSERT_TRUE(media::YuvToBgr(frame, bgr));
        const cv::Mat expected = Expected(bgr, c.to, capture::DisplayHalvings(c.from, c.to));
        std::vector<cv::Mat> channels;
        // Alpha gets an exact check of its own, because a value of 254 would hardly move the
        // averaged measures below.
        cv::split(*shown, channels);
        EXPECT_EQ(cv::countNonZero(channels[3] != 255), 0) << "every pixel opaque, as 32-bit RGB requires";
        // For 8-bit values 30 dB is a mean squared error of about 65, or roughly 8 levels. It
        // weighs large local errors heavily, while the mean difference below catches a slight
        // shift of the whole picture.
        EXPECT_GT(cv::PSNR(*shown, expected), 30.0);
        cv::Mat difference;
        cv::absdiff(*shown, expected, difference);
        // Off by less than a level and a half on average in each colour.
        EXPECT_LT(cv::mean(difference)[0] + cv::mean(difference)[1] + cv::mean(difference)[2], 4.5);
    }
}

TEST(DisplayScaler, AHalvingAveragesFourPixels) {
    // Alternating black and white columns turn into an even grey, not into stripes of one or the other.
    cv::Mat frame(8, 16, CV_8UC3, cv::Scalar::all(0));
    for (int x = 1; x < 16; x += 2) frame.col(x).setTo(cv::Scalar::all(200));
    DisplayScaler scaler;
    // 16x8 is halved to 8x4 and then 4x2. The first halving already gives (0 + 200) / 2 = 100
    // everywhere, and the later steps keep it.
    const DisplayFrame shown = scaler.scale(frame, {4, 2});
    ASSERT_TRUE(shown);
    EXPECT_EQ(cv::norm(*shown, cv::Mat(2, 4, CV_8UC4, cv::Scalar(100, 100, 100, 255)), cv::NORM_INF), 0.0);
}

TEST(DisplayScaler, AColourFrameOfTheAreasSizeIsOnlyGivenScreenPixels) {
    DisplayScaler scaler;
    const cv::Mat frame = Frame({320, 240}, 1);
    const DisplayFrame shown = scaler.scale(frame, {320, 240});
    ASSERT_TRUE(shown);
    cv::Mat expected;
    cv::cvtColor(frame, expected, cv::COLOR_BGR2BGRA);
    EXPECT_TRUE(SamePixels(*shown, expected));
    std::vector<cv::Mat> channels;
    cv::split(*shown, channels);
    EXPECT_EQ(cv::countNonZero(channels[3] != 255), 0) << "every pixel opaque, as 32-bit RGB requires";
}

// The picture points at the frame's own pixels, so writing to the frame afterwards would also
// change what is shown.
TEST(DisplayScaler, AGreyFrameOfTheAreasSizeIsSharedNotCopied) {
    DisplayScaler scaler;
    const cv::Mat frame(240, 320, CV_8UC1, cv::Scalar(90));
    const DisplayFrame shown = scaler.scale(frame, {320, 240});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->data, frame.data);
    EXPECT_EQ(scaler.buffersMade(), 0u);
}

// Both cases return an empty picture, which a caller has to test for before using it.
TEST(DisplayScaler, NoSizeOrNoFrameGivesNoPicture) {
    DisplayScaler scaler;
    EXPECT_FALSE(scaler.scale(Frame({64, 48}, 0), {}));
    EXPECT_FALSE(scaler.scale(cv::Mat(), {64, 48}));
}

TEST(DisplayScaler, ABufferIsUsedAgainOnlyAfterEveryHolderLetGo) {
    DisplayScaler scaler;
    const cv::Size to(200, 100);
    DisplayFrame held = scaler.scale(Frame({640, 360}, 1), to);
    const cv::Mat heldPixels = held->clone();
    // While the window holds a picture, new frames go to other buffers and never into the held one.
    for (int i = 2; i < 12; ++i) {
        // The picture is let go at the end of each round. Round 2 therefore makes the second
        // buffer, and rounds 3 to 11 find it free again.
        const DisplayFrame next = scaler.scale(Frame({640, 360}, i), to);
        EXPECT_NE(next->data, held->data);
    }
    EXPECT_TRUE(SamePixels(*held, heldPixels));
    EXPECT_EQ(scaler.buffersMade(), 2u) << "a picture let go at once is scaled into the same buffer again";

    // The address is noted before the reset, as the picture can no longer be asked for it
    // afterwards.
    const uchar* heldData = held->data;
    held.reset();
    // Keeping both pictures in the vector forces two different buffers into use. With only two
    // made so far, one of them has to be the released one, in either order.
    std::vector<DisplayFrame> out;
    for (int i = 0; i < 2; ++i) out.push_back(scaler.scale(Frame({640, 360}, i), to));
    EXPECT_TRUE(out[0]->data == heldData || out[1]->data == heldData) << "the released buffer is used again";
    EXPECT_EQ(scaler.buffersMade(), 2u);
}

TEST(DisplayScaler, PicturesOutliveTheScaler) {
    DisplayFrame shown;
    cv::Mat expected;
    {
        DisplayScaler scaler;
        shown = scaler.scale(Frame({640, 360}, 5), {100, 50});
        // The copy is taken while the scaler still exists, so the later comparison shows whether
        // its destruction disturbed the picture.
        expected = shown->clone();
    }
    EXPECT_TRUE(SamePixels(*shown, expected));
}

TEST(DisplayScaler, ANewAreaSizeGetsBuffersOfThatSize) {
    DisplayScaler scaler;
    // This picture is dropped at once, so its buffer is free for the next call but has the wrong
    // size. The count of 2 shows that a new one was made.
    scaler.scale(Frame({640, 360}, 1), {200, 100});
    const DisplayFrame shown = scaler.scale(Frame({640, 360}, 1), {300, 150});
    EXPECT_EQ(shown->size(), cv::Size(300, 150));
    EXPECT_EQ(scaler.buffersMade(), 2u);
}

}  // namespace
