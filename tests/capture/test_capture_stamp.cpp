#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "capture/capture_stamp.h"

namespace {

const storage::CaptureTime kStampTime{2024, 6, 15, 10, 30, 45};

bool IsWhite(const cv::Mat& frame, int x, int y) {
    return frame.at<cv::Vec3b>(y, x) == cv::Vec3b(255, 255, 255);
}

int DarkPixels(const cv::Mat& frame, cv::Rect box) {
    cv::Mat grey;
    cv::extractChannel(frame(box), grey, 0);
    return cv::countNonZero(grey < 128);
}

struct BoxRow {
    const char* sentence;
    cv::Size frameSize;
    cv::Rect box;  // x0, y0 .. x1, y1 inclusive, clipped at the frame
};

class StampBoxes : public testing::TestWithParam<BoxRow> {};

TEST_P(StampBoxes, WhiteBoxWithTextInsideAndNothingAround) {
    const BoxRow& row = GetParam();
    cv::Mat frame(row.frameSize, CV_8UC3, cv::Scalar(0, 0, 0));
    capture::CaptureStamp(frame, kStampTime, 1234);
    const cv::Rect b = row.box;
    // The box is white but for its text; the glyphs and their anti-aliased rims cover well under two fifths.
    cv::Mat white;
    cv::inRange(frame(b), cv::Scalar(255, 255, 255), cv::Scalar(255, 255, 255), white);
    EXPECT_GT(cv::countNonZero(white), b.area() * 3 / 5) << row.sentence;
    // Around the box the frame is untouched; anti-aliasing tints at most the two pixels at its edge.
    const int cy = b.y + b.height / 2, cx = b.x + b.width / 2;
    if (b.x > 3) {
        EXPECT_EQ(frame.at<cv::Vec3b>(cy, b.x - 3), cv::Vec3b(0, 0, 0)) << row.sentence;
    }
    if (b.x + b.width + 3 < frame.cols) {
        EXPECT_EQ(frame.at<cv::Vec3b>(cy, b.x + b.width + 3), cv::Vec3b(0, 0, 0)) << row.sentence;
    }
    if (b.y > 3) {
        EXPECT_EQ(frame.at<cv::Vec3b>(b.y - 3, cx), cv::Vec3b(0, 0, 0)) << row.sentence;
    }
    if (b.y + b.height + 3 < frame.rows) {
        EXPECT_EQ(frame.at<cv::Vec3b>(b.y + b.height + 3, cx), cv::Vec3b(0, 0, 0)) << row.sentence;
    }
    // Inside, right at the box's edges, it is white.
    EXPECT_TRUE(IsWhite(frame, b.x + 1, b.y + b.height - 1) || b.x == 0) << row.sentence;
    EXPECT_TRUE(IsWhite(frame, b.x + b.width - 2, b.y + 1)) << row.sentence;
    // Black text inside the box.
    EXPECT_GT(DarkPixels(frame, b), 60) << row.sentence;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StampBoxes,
    testing::Values(
        BoxRow{"date top right of 640x480: x 493..640, y 0..21", {640, 480}, cv::Rect(493, 0, 147, 22)},
        BoxRow{"time bottom right of 640x480, clipped at the edge: x 540..640, y 459..",
               {640, 480},
               cv::Rect(540, 459, 100, 21)},
        BoxRow{"ID top left: x 0..142, y 0..21", {640, 480}, cv::Rect(0, 0, 142, 22)},
        BoxRow{"date of a full-HD frame", {1920, 1080}, cv::Rect(1773, 0, 147, 22)},
        BoxRow{"time of a full-HD frame", {1920, 1080}, cv::Rect(1820, 1059, 100, 21)}));

TEST(CaptureStamp, IdTextFollowsThePatientId) {
    cv::Mat a(480, 640, CV_8UC3, cv::Scalar(0, 0, 0));
    cv::Mat b = a.clone();
    capture::CaptureStamp(a, kStampTime, 1234);
    capture::CaptureStamp(b, kStampTime, 1235);
    const cv::Rect id(0, 0, 143, 22), date(493, 0, 147, 22), time(540, 459, 100, 21);
    // "ID:00001234" and "ID:00001235" differ in the last glyph only, at the right of the ID box.
    EXPECT_GT(cv::norm(a(id), b(id), cv::NORM_L1), 0.0);
    EXPECT_EQ(cv::norm(a(cv::Rect(0, 0, 100, 22)), b(cv::Rect(0, 0, 100, 22)), cv::NORM_L1), 0.0);
    EXPECT_EQ(cv::norm(a(date), b(date), cv::NORM_L1), 0.0);
    EXPECT_EQ(cv::norm(a(time), b(time), cv::NORM_L1), 0.0);
}

TEST(CaptureStamp, RestampingPaintsOverTheOldStamp) {
    // A repeated frame keeps its old stamp underneath; the opaque boxes must hide it completely.
    cv::Mat once(480, 640, CV_8UC3, cv::Scalar(40, 80, 160));
    cv::Mat twice = once.clone();
    capture::CaptureStamp(once, kStampTime, 1234);
    capture::CaptureStamp(twice, storage::CaptureTime{2023, 1, 2, 3, 4, 5}, 99999999);
    capture::CaptureStamp(twice, kStampTime, 1234);
    // Inside the boxes nothing of the old stamp is left (only the anti-aliased rims blend).
    for (const cv::Rect box :
         {cv::Rect(1, 1, 140, 19), cv::Rect(495, 1, 144, 19), cv::Rect(542, 461, 97, 18)}) {
        EXPECT_EQ(cv::norm(once(box), twice(box), cv::NORM_L1), 0.0) << box;
    }
    // Away from the boxes the picture is untouched.
    EXPECT_EQ(cv::norm(once(cv::Rect(0, 30, 640, 420)), twice(cv::Rect(0, 30, 640, 420)), cv::NORM_L1), 0.0);
}

}  // namespace
