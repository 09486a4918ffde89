#include <gtest/gtest.h>

#include "devices/frame_source.h"
#include "devices/pattern_source.h"

namespace {

devices::CameraSourceOption Pattern() {
    return devices::CameraSourceOption::FromText("pattern");
}

TEST(PatternSource, DeliversFramesOfTheCaptureSize) {
    for (const cv::Size size : {cv::Size(640, 480), cv::Size(1280, 720), cv::Size(322, 241)}) {
        auto source = devices::OpenFrameSource(Pattern(), 0, size.width, size.height, 60);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->size(), size);
        EXPECT_EQ(source->fps(), 60.0);
        media::YuvFrame frame;
        ASSERT_TRUE(source->read(frame));
        EXPECT_EQ(frame.size(), size);
        // What is read is the picture drawn, in yuv420p.
        cv::Mat picture, read;
        static_cast<devices::PatternSource&>(*source).render(0, picture);
        ASSERT_TRUE(media::YuvToBgr(frame, read));
        EXPECT_LT(cv::norm(picture, read, cv::NORM_L1) / static_cast<double>(picture.total() * 3), 3.0);
    }
}

// The picture converted to yuv420p the way the program converts BGR pictures (rows padded for the
// conversion to read past their ends).
media::YuvFrame Converted(const cv::Mat& bgr) {
    const int step = (bgr.cols * 3 + 63) / 64 * 64;
    cv::Mat padded(bgr.rows + 1, step, CV_8UC1);
    cv::Mat rows(bgr.size(), CV_8UC3, padded.data, static_cast<std::size_t>(step));
    bgr.copyTo(rows);
    media::YuvConverter converter;
    media::YuvFrame frame;
    converter.convertBgr(rows, frame);
    return frame;
}

cv::Mat Plane(const media::YuvFrame& frame, int plane) {
    return cv::Mat(frame.planeHeight(plane), frame.planeWidth(plane), CV_8UC1, frame.data(plane),
                   static_cast<std::size_t>(frame.stride(plane)));
}

// The live frames are drawn straight into yuv420p planes: the same picture as converting the BGR drawing,
// to the rounding, for every parity of the drift (the frames below drift by odd and even amounts) and odd
// sizes too. Only along the field's edge and the lesion's may chroma differ more, where the conversion
// mixes the neighbouring rows of both sides.
TEST(PatternSource, DrawsInYuvWhatConvertingItsPictureGives) {
    for (const cv::Size size : {cv::Size(1920, 1080), cv::Size(640, 480), cv::Size(322, 241)}) {
        devices::PatternSource source(size.width, size.height, 30);
        for (const int n : {0, 7, 45, 101}) {
            SCOPED_TRACE(testing::Message() << size << " frame " << n);
            cv::Mat picture;
            source.render(n, picture);
            const media::YuvFrame expected = Converted(picture);
            media::YuvFrame drawn;
            source.render(n, drawn);
            ASSERT_EQ(drawn.size(), size);
            ASSERT_EQ(expected.size(), size);
            for (int plane = 0; plane < 3; ++plane) {
                SCOPED_TRACE(testing::Message() << "plane " << plane);
                cv::Mat difference;
                cv::absdiff(Plane(drawn, plane), Plane(expected, plane), difference);
                EXPECT_LT(cv::mean(difference)[0], 0.05);
                const double far = cv::countNonZero(difference > 3) / static_cast<double>(difference.total());
                EXPECT_LT(far, plane == 0 ? 0.0001 : 0.002) << "samples more than 3 levels off";
            }
        }
    }
}

// Like a camera, the test picture has sizes it cannot give; it answers them with one it can, and says
// so by the size of its frames.
TEST(PatternSource, ASizeNoCameraGivesIsAnsweredWithOneItCan) {
    struct Case {
        const char* sentence;
        cv::Size asked;
        cv::Size delivered;
    };
    const Case cases[] = {
        {"9999 x 9999: the default capture size", {9999, 9999}, {640, 480}},
        {"one pixel wider than the widest", {4097, 2160}, {640, 480}},
        {"one pixel higher than the highest", {4096, 2161}, {640, 480}},
        {"the largest it gives", {4096, 2160}, {4096, 2160}},
        {"sides below 16 pixels are raised to 16", {8, 120}, {16, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(devices::PatternSource::DeliveredSize(c.asked.width, c.asked.height), c.delivered);
        auto source = devices::OpenFrameSource(Pattern(), 0, c.asked.width, c.asked.height, 30);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->size(), c.delivered);
        media::YuvFrame frame;
        ASSERT_TRUE(source->read(frame));
        EXPECT_EQ(frame.size(), c.delivered);
    }
}

TEST(PatternSource, LooksLikeAScopeView) {
    devices::PatternSource source(640, 480, 30);
    cv::Mat frame;
    source.render(0, frame);
    const cv::Vec3b corner = frame.at<cv::Vec3b>(5, 630);
    const cv::Vec3b centre = frame.at<cv::Vec3b>(240, 320);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 60) << "the surround is dark";
    EXPECT_GT(centre[2], 100) << "the lit field is reddish";
    EXPECT_GT(centre[2], centre[0]);
}

TEST(PatternSource, PictureMoves) {
    devices::PatternSource source(320, 240, 30);
    cv::Mat a, b, again;
    source.render(0, a);
    source.render(15, b);
    source.render(0, again);
    EXPECT_GT(cv::norm(a, b, cv::NORM_L1), 0.0);
    EXPECT_EQ(cv::norm(a, again, cv::NORM_L1), 0.0) << "a frame number always gives the same picture";
}

TEST(PatternSource, ExistsAsCameraZeroOnly) {
    EXPECT_EQ(devices::OpenFrameSource(Pattern(), 1, 640, 480, 30), nullptr);
    EXPECT_EQ(devices::OpenFrameSource(Pattern(), 0, -1, -1, 30), nullptr) << "a damaged capture size";
}

}  // namespace
