// A camera's packets as yuv420p frames: raw YUYV as the driver lays it out, and Motion JPEG packets as a
// camera sends them (taken here from a Motion JPEG clip, one picture per packet).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "devices/camera_pictures.h"
#include "media/av_library.h"
#include "playback/clip_support.h"

namespace {

struct ParametersFree {
    void operator()(AVCodecParameters* p) const { av::avcodec_parameters_free(&p); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av::av_packet_free(&p); }
};

void ExpectColour(const cv::Mat& frame, int x, int y, cv::Vec3b expected) {
    const cv::Vec3b got = frame.at<cv::Vec3b>(y, x);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], expected[c], 4) << "channel " << c << " at " << x << "," << y;
}

TEST(CameraPictures, RawYuyvIsConvertedIntoTheBufferGiven) {
    // 4 x 2 pixels: red on the left half, blue on the right (BT.601, video range): Y0 U Y1 V per pair.
    const std::uint8_t row[] = {81, 90, 81, 240, 41, 240, 41, 110};
    std::vector<std::uint8_t> bytes(row, row + 8);
    bytes.insert(bytes.end(), row, row + 8);
    std::unique_ptr<AVCodecParameters, ParametersFree> stream(av::avcodec_parameters_alloc());
    stream->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codec_id = AV_CODEC_ID_RAWVIDEO;
    stream->format = AV_PIX_FMT_YUYV422;
    stream->width = 4;
    stream->height = 2;
    devices::CameraPictures pictures;
    ASSERT_TRUE(pictures.open(*stream));

    std::unique_ptr<AVPacket, PacketFree> packet(av::av_packet_alloc());
    packet->data = bytes.data();
    packet->size = static_cast<int>(bytes.size());
    // The capture loop hands in a pooled buffer of the right size: the frame is written into it.
    media::YuvFrame frame(4, 2);
    const std::uint8_t* buffer = frame.data(0);
    ASSERT_TRUE(pictures.toYuv(*packet, frame));
    EXPECT_EQ(frame.data(0), buffer);
    ASSERT_EQ(frame.size(), cv::Size(4, 2));
    // YUYV is the camera's 4:2:2 taken down to 4:2:0: the samples themselves are kept.
    EXPECT_EQ(frame.data(0)[0], 81);
    EXPECT_EQ(frame.data(0)[frame.stride(0) + 3], 41);
    cv::Mat bgr;
    ASSERT_TRUE(media::YuvToBgr(frame, bgr));
    ExpectColour(bgr, 0, 0, {0, 0, 255});
    ExpectColour(bgr, 3, 1, {255, 0, 0});

    // A buffer the driver flagged broken comes with fewer bytes than a picture.
    packet->size = 8;
    EXPECT_FALSE(pictures.toYuv(*packet, frame));
    packet->size = 0;
    EXPECT_FALSE(pictures.toYuv(*packet, frame));
}

TEST(CameraPictures, MotionJpegPacketsAreDecodedOneByOne) {
    clips::TempDir dir;
    const std::string path = dir.path() + "camera.avi";
    const cv::Scalar colours[] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}};
    {
        cv::VideoWriter writer(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, {64, 48});
        ASSERT_TRUE(writer.isOpened());
        for (const cv::Scalar& colour : colours) writer.write(cv::Mat(48, 64, CV_8UC3, colour));
    }
    AVFormatContext* clip = nullptr;
    ASSERT_EQ(av::avformat_open_input(&clip, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(av::avformat_find_stream_info(clip, nullptr), 0);
    ASSERT_EQ(clip->streams[0]->codecpar->codec_id, AV_CODEC_ID_MJPEG);
    devices::CameraPictures pictures;
    ASSERT_TRUE(pictures.open(*clip->streams[0]->codecpar));

    std::unique_ptr<AVPacket, PacketFree> packet(av::av_packet_alloc());
    int n = 0;
    while (av::av_read_frame(clip, packet.get()) >= 0) {
        SCOPED_TRACE("packet " + std::to_string(n));
        media::YuvFrame yuv;
        ASSERT_LT(n, 3);
        ASSERT_TRUE(pictures.toYuv(*packet, yuv));
        ASSERT_EQ(yuv.size(), cv::Size(64, 48));
        cv::Mat frame;
        ASSERT_TRUE(media::YuvToBgr(yuv, frame));
        const cv::Scalar mean = cv::mean(frame);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(mean[c], colours[n][c], 6) << "channel " << c;
        av::av_packet_unref(packet.get());
        ++n;
    }
    EXPECT_EQ(n, 3);
    av::avformat_close_input(&clip);

    // Half a JPEG (the end lost on the bus) gives no picture.
    std::unique_ptr<AVPacket, PacketFree> cut(av::av_packet_alloc());
    const std::vector<std::uint8_t> start = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    cut->data = const_cast<std::uint8_t*>(start.data());
    cut->size = static_cast<int>(start.size());
    media::YuvFrame frame;
    EXPECT_FALSE(pictures.toYuv(*cut, frame));
}

TEST(CameraPictures, AStreamOfNoKnownKindIsRefused) {
    std::unique_ptr<AVCodecParameters, ParametersFree> stream(av::avcodec_parameters_alloc());
    stream->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codec_id = AV_CODEC_ID_RAWVIDEO;  // raw, but of no layout
    stream->width = 4;
    stream->height = 2;
    devices::CameraPictures pictures;
    EXPECT_FALSE(pictures.open(*stream));
    stream->codec_id = AV_CODEC_ID_NONE;
    EXPECT_FALSE(pictures.open(*stream));
}

}  // namespace
