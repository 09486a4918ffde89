// The stamp painted on yuv420p frames against the same stamp painted on the frame in BGR, the way the
// live loop painted it before its frames stayed in YUV and the way a copy made through BGR pictures
// draws the ID box.
#include "capture/yuv_stamp.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "capture/capture_stamp.h"
#include "media/av_library.h"
#include "playback/av_frame_support.h"
#include "yuv_support.h"

namespace {

const storage::CaptureTime kYuvStampTime{2024, 6, 15, 10, 30, 45};

// A textured, coloured picture: a box painted on a flat one would hide a shifted or clipped corner.
cv::Mat Picture(cv::Size size) {
    cv::Mat picture(size, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::GaussianBlur(picture, picture, cv::Size(5, 5), 0);
    cv::circle(picture, {size.width / 3, size.height / 3}, size.height / 3, cv::Scalar(30, 160, 220), -1);
    return picture;
}

media::AvFramePtr Copy(const AVFrame& source) {
    media::AvFramePtr copy = media::NewAvFrame();
    copy->format = source.format;
    copy->width = source.width;
    copy->height = source.height;
    if (av::av_frame_get_buffer(copy.get(), 0) < 0 || av::av_frame_copy(copy.get(), &source) < 0) return {};
    return copy;
}

TEST(YuvStamp, PaintsTheIdBoxTheBgrStampPaintsAndLeavesTheRestAlone) {
    struct Case {
        const char* sentence;
        cv::Size size;
    };
    const Case cases[] = {
        {"a full-HD frame", {1920, 1080}},
        {"a VGA frame", {640, 480}},
        {"a frame narrower and lower than the box", {64, 20}},
    };
    capture::YuvStamp stamp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        const media::AvFramePtr source = avframes::ToYuv(Picture(c.size));
        ASSERT_TRUE(source);

        // Through BGR: the whole frame converted, stamped and converted back.
        cv::Mat bgr = avframes::ToBgr(*source);
        capture::CaptureIdStamp(bgr, 12345678);
        const media::AvFramePtr expected = avframes::ToYuv(bgr);

        media::AvFramePtr painted = Copy(*source);
        ASSERT_TRUE(painted);
        ASSERT_TRUE(stamp.paintId(*painted, 12345678));

        const cv::Rect box = cv::Rect(0, 0, 144, 22) & cv::Rect(0, 0, c.size.width & ~1, c.size.height & ~1);
        ASSERT_GT(avframes::MaxPlaneDifference(*source, *expected, box), 100)
            << "the box shows on the picture";
        EXPECT_LE(avframes::MaxPlaneDifference(*painted, *expected, box), 3) << "the box as BGR draws it";
        const cv::Rect corner(0, 0, capture::YuvStamp::kIdWidth, capture::YuvStamp::kIdHeight);
        EXPECT_EQ(avframes::MaxPlaneDifference(*painted, *source, corner, true), 0)
            << "outside the corner every byte stays";
    }
}

// The live stamp, date, time and ID, painted into the frame's planes: within the tolerance of the ID box
// above, the boxes are what stamping the frame in BGR gave, and outside their corners nothing changes.
TEST(YuvStamp, PaintsTheLiveStampTheBgrStampPaintsAndLeavesTheRestAlone) {
    struct Case {
        const char* sentence;
        cv::Size size;
        std::size_t corners;  // converted pieces: corners that meet are one
        int tolerance;        // of each plane's bytes within the boxes
    };
    // A corner at the bottom of a frame of odd height has an odd height too; swscale places its chroma
    // rows a little differently from the whole frame's, so the box's smoothed edge there differs a little
    // more (cameras give even sizes; the recording drops the odd row).
    const Case cases[] = {
        {"a full-HD frame", {1920, 1080}, 3, 3},
        {"a VGA frame", {640, 480}, 3, 3},
        {"a frame of odd height", {322, 241}, 3, 10},
        {"a frame smaller than the boxes together", {64, 20}, 1, 3},
    };
    capture::YuvStamp stamp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        const int w = c.size.width, h = c.size.height;
        const cv::Mat picture = Picture(c.size);
        media::YuvFrame source;
        ASSERT_TRUE(capture_test::ToYuv(picture, source));
        const media::AvFramePtr sourceView = source.avFrame();

        cv::Mat bgr = avframes::ToBgr(*sourceView);
        capture::CaptureStamp(bgr, kYuvStampTime, 1234);
        const media::AvFramePtr expected = avframes::ToYuv(bgr);

        media::YuvFrame painted;
        source.copyTo(painted);
        ASSERT_TRUE(stamp.paint(painted, kYuvStampTime, 1234));
        const media::AvFramePtr paintedView = painted.avFrame();

        const std::vector<cv::Rect> corners = capture::YuvStamp::StampCorners(c.size);
        EXPECT_EQ(corners.size(), c.corners);
        const cv::Rect frame(0, 0, w, h);
        const cv::Rect boxes[] = {cv::Rect(0, 0, 144, 22) & frame, cv::Rect(w - 148, 0, 148, 22) & frame,
                                  cv::Rect(w - 101, h - 22, 101, 22) & frame};
        for (const cv::Rect& box : boxes) {
            SCOPED_TRACE(testing::Message() << "box at " << box.x << "," << box.y);
            // Whole chroma samples only: the box's edges are compared in luma where they are odd.
            const cv::Rect even(box.x & ~1, box.y & ~1, box.width & ~1, box.height & ~1);
            ASSERT_GT(avframes::MaxPlaneDifference(*sourceView, *expected, even), 100)
                << "the box shows on the picture";
            EXPECT_LE(avframes::MaxPlaneDifference(*paintedView, *expected, even), c.tolerance)
                << "the box as BGR draws it";
        }
        cv::Mat outside(c.size, CV_8U, cv::Scalar(1));
        for (const cv::Rect& corner : corners) {
            EXPECT_EQ(corner.x % 2, 0);
            EXPECT_EQ(corner.y % 2, 0);
            outside(corner & frame).setTo(0);
        }
        int changed = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (outside.at<uchar>(y, x) != 0 &&
                    painted.data(0)[y * painted.stride(0) + x] != source.data(0)[y * source.stride(0) + x])
                    ++changed;
        EXPECT_EQ(changed, 0) << "outside the corners every luma byte stays";
        cv::Mat paintedBgr;
        ASSERT_TRUE(media::YuvToBgr(painted, paintedBgr));
        // Its corner pixel shares its chroma with the box's smoothed edge: white within a few levels.
        const cv::Vec3b corner = paintedBgr.at<cv::Vec3b>(1, 1);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_GE(corner[channel], 240) << "the ID box is white in BGR";
    }
}

}  // namespace
