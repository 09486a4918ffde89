// The ID box painted on a yuv420p frame against the same box painted on the frame in BGR, the way a copy
// made through BGR pictures draws it.
#include "playback/yuv_id_stamp.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "av_frame_support.h"
#include "capture/capture_stamp.h"

namespace {

// A textured, coloured picture: a box painted on a flat one would hide a shifted or clipped corner.
cv::Mat Picture(cv::Size size) {
    cv::Mat picture(size, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::GaussianBlur(picture, picture, cv::Size(5, 5), 0);
    cv::circle(picture, {size.width / 3, size.height / 3}, size.height / 3, cv::Scalar(30, 160, 220), -1);
    return picture;
}

TEST(YuvIdStamp, PaintsTheBoxTheBgrStampPaintsAndLeavesTheRestAlone) {
    struct Case {
        const char* sentence;
        cv::Size size;
    };
    const Case cases[] = {
        {"a full-HD frame", {1920, 1080}},
        {"a VGA frame", {640, 480}},
        {"a frame narrower and lower than the box", {64, 20}},
    };
    playback::YuvIdStamp stamp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        const media::AvFramePtr source = avframes::ToYuv(Picture(c.size));
        ASSERT_TRUE(source);

        // Through BGR: the whole frame converted, stamped and converted back.
        cv::Mat bgr = avframes::ToBgr(*source);
        capture::CaptureIdStamp(bgr, 12345678);
        const media::AvFramePtr expected = avframes::ToYuv(bgr);

        media::AvFramePtr painted = media::NewAvFrame();
        painted->format = source->format;
        painted->width = source->width;
        painted->height = source->height;
        ASSERT_GE(av_frame_get_buffer(painted.get(), 0), 0);
        ASSERT_GE(av_frame_copy(painted.get(), source.get()), 0);
        ASSERT_TRUE(stamp.paint(*painted, 12345678));

        const cv::Rect box = cv::Rect(0, 0, 144, 22) & cv::Rect(0, 0, c.size.width & ~1, c.size.height & ~1);
        ASSERT_GT(avframes::MaxPlaneDifference(*source, *expected, box), 100) << "the box shows on the picture";
        EXPECT_LE(avframes::MaxPlaneDifference(*painted, *expected, box), 3) << "the box as BGR draws it";
        const cv::Rect corner(0, 0, playback::YuvIdStamp::kWidth, playback::YuvIdStamp::kHeight);
        EXPECT_EQ(avframes::MaxPlaneDifference(*painted, *source, corner, true), 0)
            << "outside the corner every byte stays";
    }
}

}  // namespace
