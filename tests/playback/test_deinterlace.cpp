// Deinterlace of played-back frames, checked pixel by pixel against the rule: odd rows become the mean of
// their neighbours, except inside the stamp's boxes, row 19 and the last row.
#include "playback/playback_deinterlace.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

// Every byte differs from its neighbours in a known way: row y, column x, channel c.
std::uint8_t Value(int y, int x, int c) {
    return static_cast<std::uint8_t>((y * 37 + x * 11 + c * 101) & 0xff);
}

cv::Mat Pattern(int rows, int cols) {
    cv::Mat m(rows, cols, CV_8UC3);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            for (int c = 0; c < 3; ++c) m.ptr<std::uint8_t>(y)[3 * x + c] = Value(y, x, c);
    return m;
}

// Whether the rule replaces pixel (y, x) of an H x W frame (H of at least 40).
bool Replaced(int y, int x, int h, int w) {
    const bool middle = y >= 21 && (y - 21) % 2 == 0 && y < h - 19;
    const bool top = y >= 1 && y <= 17 && y % 2 == 1 && x >= 142 && x < w - 147;
    const bool bottom = y >= h - 19 && (y - (h - 19)) % 2 == 0 && y < h - 1 && x < w - 100;
    return middle || top || bottom;
}

void ExpectRule(int h, int w) {
    const cv::Mat original = Pattern(h, w);
    cv::Mat frame = original.clone();
    ASSERT_TRUE(playback::PlaybackDeinterlace(frame));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int got = frame.ptr<std::uint8_t>(y)[3 * x + c];
                const int expected = Replaced(y, x, h, w) ? (original.ptr<std::uint8_t>(y - 1)[3 * x + c] +
                                                             original.ptr<std::uint8_t>(y + 1)[3 * x + c]) >>
                                                                1
                                                          : original.ptr<std::uint8_t>(y)[3 * x + c];
                ASSERT_EQ(got, expected) << "row " << y << " column " << x << " channel " << c;
            }
        }
    }
}

TEST(PlaybackDeinterlace, VgaFrameFollowsTheBandsAroundTheStampBoxes) {
    ExpectRule(480, 640);
}

TEST(PlaybackDeinterlace, FullHdFrameFollowsTheBands) {
    ExpectRule(1080, 1920);
}

TEST(PlaybackDeinterlace, VgaRowsNamedForTheStampBoxes) {
    const cv::Mat original = Pattern(480, 640);
    cv::Mat frame = original.clone();
    ASSERT_TRUE(playback::PlaybackDeinterlace(frame));
    auto px = [](const cv::Mat& m, int y, int x) { return m.at<cv::Vec3b>(y, x); };
    auto mean = [&](int y, int x) {
        const cv::Vec3b a = px(original, y - 1, x), b = px(original, y + 1, x);
        return cv::Vec3b((a[0] + b[0]) >> 1, (a[1] + b[1]) >> 1, (a[2] + b[2]) >> 1);
    };
    // Middle band over the full width.
    EXPECT_EQ(px(frame, 21, 0), mean(21, 0));
    EXPECT_EQ(px(frame, 459, 639), mean(459, 639));
    // Top band only between the ID box and the date box.
    EXPECT_EQ(px(frame, 1, 141), px(original, 1, 141));
    EXPECT_EQ(px(frame, 1, 142), mean(1, 142));
    EXPECT_EQ(px(frame, 17, 492), mean(17, 492));
    EXPECT_EQ(px(frame, 17, 493), px(original, 17, 493));
    // Bottom band left of the time box.
    EXPECT_EQ(px(frame, 461, 539), mean(461, 539));
    EXPECT_EQ(px(frame, 477, 540), px(original, 477, 540));
    EXPECT_EQ(px(frame, 477, 0), mean(477, 0));
    // Never changed.
    for (int x : {0, 200, 639}) {
        EXPECT_EQ(px(frame, 19, x), px(original, 19, x));
        EXPECT_EQ(px(frame, 479, x), px(original, 479, x));
        EXPECT_EQ(px(frame, 20, x), px(original, 20, x));
    }
}

TEST(PlaybackDeinterlace, MeanRoundsDownPerChannel) {
    cv::Mat frame(60, 400, CV_8UC3, cv::Scalar(0, 0, 0));
    frame.row(30).setTo(cv::Scalar(255, 1, 3));
    frame.row(32).setTo(cv::Scalar(254, 2, 0));
    ASSERT_TRUE(playback::PlaybackDeinterlace(frame));
    EXPECT_EQ(frame.at<cv::Vec3b>(31, 5), cv::Vec3b(254, 1, 1));
}

TEST(PlaybackDeinterlace, TinyFramesStayWithinTheirRows) {
    for (const cv::Size size : {cv::Size(2, 2), cv::Size(64, 10), cv::Size(100, 19), cv::Size(50, 21)}) {
        cv::Mat frame = Pattern(size.height, size.width);
        EXPECT_TRUE(playback::PlaybackDeinterlace(frame)) << size;
    }
}

TEST(PlaybackDeinterlace, OtherFormatsAreLeftAlone) {
    cv::Mat grey(100, 400, CV_8UC1, cv::Scalar(7));
    grey.row(50).setTo(cv::Scalar(200));
    const cv::Mat before = grey.clone();
    EXPECT_FALSE(playback::PlaybackDeinterlace(grey));
    EXPECT_EQ(cv::norm(grey, before, cv::NORM_INF), 0.0);
    cv::Mat empty;
    EXPECT_FALSE(playback::PlaybackDeinterlace(empty));
}

}  // namespace
