// Motion JPEG pictures decoded with libjpeg-turbo into the live path's yuv420p frames, against what the
// program made of them before: libavcodec's MJPEG decoder and one swscale conversion from full to video
// range, as the independent reference. Also the narrowing of full-range planes itself, against swscale.
#include "media/jpeg_frame_decoder.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <opencv2/imgproc.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "media/av_frame_ptr.h"
#include "media/av_library.h"
#include "media/yuv_frame.h"

namespace {

// A picture like the endoscope's: smooth shading, a saturated red disc, a white block, fine text.
cv::Mat Scene(cv::Size size) {
    cv::Mat frame(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(
                static_cast<uchar>(20 + 200 * x / size.width), static_cast<uchar>(90 + 100 * y / size.height),
                static_cast<uchar>(230 - 150 * (x + y) / (size.width + size.height)));
    cv::circle(frame, {size.width / 2, size.height / 2}, std::min(size.width, size.height) / 3,
               cv::Scalar(10, 20, 250), cv::FILLED, cv::LINE_AA);
    cv::rectangle(frame, cv::Rect(size.width / 8, size.height / 8, size.width / 5, size.height / 6),
                  cv::Scalar(250, 250, 250), cv::FILLED);
    cv::putText(frame, "ID 00001234", cv::Point(4, size.height - 6), cv::FONT_HERSHEY_SIMPLEX,
                std::max(0.3, size.width / 1200.0), cv::Scalar(255, 255, 255), 1, cv::LINE_AA);
    return frame;
}

std::vector<std::uint8_t> Jpeg(const cv::Mat& picture, int subsampling, int pixelFormat = TJPF_BGR) {
    tjhandle handle = tjInitCompress();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, picture.data, picture.cols, static_cast<int>(picture.step[0]),
                               picture.rows, pixelFormat, &data, &size, subsampling, 90, 0);
    std::vector<std::uint8_t> bytes;
    if (rc == 0) bytes.assign(data, data + size);
    tjFree(data);
    tjDestroy(handle);
    return bytes;
}

struct DecoderFree {
    void operator()(AVCodecContext* context) const { av::avcodec_free_context(&context); }
};

// libavcodec's MJPEG decoder, as the camera and the clips were decoded.
media::AvFramePtr DecodeWithLibavcodec(const std::vector<std::uint8_t>& jpeg) {
    const AVCodec* codec = av::avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    std::unique_ptr<AVCodecContext, DecoderFree> decoder(av::avcodec_alloc_context3(codec));
    if (!decoder || av::avcodec_open2(decoder.get(), codec, nullptr) < 0) return {};
    media::AvPacketPtr packet = media::NewAvPacket();
    packet->data = const_cast<std::uint8_t*>(jpeg.data());
    packet->size = static_cast<int>(jpeg.size());
    media::AvFramePtr frame = media::NewAvFrame();
    if (av::avcodec_send_packet(decoder.get(), packet.get()) < 0 ||
        av::avcodec_receive_frame(decoder.get(), frame.get()) < 0)
        return {};
    packet->data = nullptr;
    packet->size = 0;
    return frame;
}

// The whole conversion of full-range planes in one swscale pass, as the live path converted them.
media::YuvFrame SwscaleConversion(const std::uint8_t* const planes[], const int strides[],
                                  AVPixelFormat format, int width, int height) {
    media::YuvFrame out(width, height);
    SwsContext* context = av::sws_alloc_context();
    av::av_opt_set_int(context, "srcw", width, 0);
    av::av_opt_set_int(context, "srch", height, 0);
    av::av_opt_set_int(context, "dstw", width, 0);
    av::av_opt_set_int(context, "dsth", height, 0);
    av::av_opt_set_int(context, "src_format", format, 0);
    av::av_opt_set_int(context, "dst_format", AV_PIX_FMT_YUV420P, 0);
    av::av_opt_set_int(context, "sws_flags", SWS_BICUBIC, 0);
    av::av_opt_set_int(context, "src_range", 1, 0);
    av::av_opt_set_int(context, "dst_range", 0, 0);
    if (av::sws_init_context(context, nullptr, nullptr) < 0 ||
        av::sws_scale(context, planes, strides, 0, height, out.planes(), out.strides()) != height)
        out.release();
    av::sws_freeContext(context);
    return out;
}

cv::Mat Plane(const media::YuvFrame& frame, int plane) {
    return cv::Mat(frame.planeHeight(plane), frame.planeWidth(plane), CV_8UC1, frame.data(plane),
                   static_cast<std::size_t>(frame.stride(plane)));
}

// The largest difference of any sample of a plane, and the mean difference.
struct Difference {
    double largest = 0, mean = 0;
};

Difference Compare(const media::YuvFrame& a, const media::YuvFrame& b, int plane) {
    cv::Mat difference;
    cv::absdiff(Plane(a, plane), Plane(b, plane), difference);
    Difference d;
    cv::minMaxLoc(difference, nullptr, &d.largest);
    d.mean = cv::mean(difference)[0];
    return d;
}

struct Shape {
    const char* sentence;
    cv::Size size;
    AVPixelFormat format;
};

const Shape kShapes[] = {
    {"full HD 4:2:2, as USB cameras send it", {1920, 1080}, AV_PIX_FMT_YUV422P},
    {"4:2:0", {640, 480}, AV_PIX_FMT_YUV420P},
    {"odd sizes, 4:2:2", {321, 241}, AV_PIX_FMT_YUV422P},
    {"odd sizes, 4:2:0", {97, 33}, AV_PIX_FMT_YUV420P},
};

// Full-range planes narrowed to video range: luma to exactly swscale's values, chroma (which swscale filters
// at a finer precision when it halves 4:2:2) within a level.
TEST(YuvConverter, NarrowsFullRangePlanesAsSwscaleDoes) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.sentence);
        const int width = shape.size.width, height = shape.size.height;
        const int chromaWidth = (width + 1) / 2;
        const int chromaHeight = shape.format == AV_PIX_FMT_YUV422P ? height : (height + 1) / 2;
        // Every value from 0 to 255 in every plane, sharp steps between extremes, and noise.
        cv::Mat y(height, width, CV_8UC1), u(chromaHeight, chromaWidth, CV_8UC1),
            v(chromaHeight, chromaWidth, CV_8UC1);
        cv::RNG rng(7);
        rng.fill(y, cv::RNG::UNIFORM, 0, 256);
        rng.fill(u, cv::RNG::UNIFORM, 0, 256);
        for (int row = 0; row < chromaHeight; ++row)
            for (int x = 0; x < chromaWidth; ++x)
                v.at<uchar>(row, x) = static_cast<uchar>((row / 3) % 2 ? 255 : (x * 7) & 255);
        for (int x = 0; x < std::min(width, 256); ++x) y.at<uchar>(0, x) = static_cast<uchar>(x);
        const std::uint8_t* const planes[4] = {y.data, u.data, v.data, nullptr};
        const int strides[4] = {static_cast<int>(y.step[0]), static_cast<int>(u.step[0]),
                                static_cast<int>(v.step[0]), 0};

        media::YuvConverter converter;
        media::YuvFrame narrowed;
        ASSERT_TRUE(converter.convert(planes, strides, shape.format, width, height, true, narrowed));
        const media::YuvFrame expected = SwscaleConversion(planes, strides, shape.format, width, height);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Compare(narrowed, expected, 0).largest, 0.0) << "luma";
        EXPECT_LE(Compare(narrowed, expected, 1).largest, 1.0) << "Cb";
        EXPECT_LE(Compare(narrowed, expected, 2).largest, 1.0) << "Cr";
        EXPECT_LT(Compare(narrowed, expected, 1).mean, 0.6);
        EXPECT_LT(Compare(narrowed, expected, 2).mean, 0.6);
    }
}

// A camera's JPEG decoded here gives the frame libavcodec's decoding and conversion gave, up to the
// rounding of two inverse DCTs and of the narrowing.
TEST(JpegFrameDecoder, GivesTheFrameLibavcodecAndSwscaleGave) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.sentence);
        const cv::Mat picture = Scene(shape.size);
        const std::vector<std::uint8_t> jpeg =
            Jpeg(picture, shape.format == AV_PIX_FMT_YUV422P ? TJSAMP_422 : TJSAMP_420);
        ASSERT_FALSE(jpeg.empty());
        const media::AvFramePtr decoded = DecodeWithLibavcodec(jpeg);
        ASSERT_TRUE(decoded);
        const media::YuvFrame expected = SwscaleConversion(decoded->data, decoded->linesize, shape.format,
                                                           decoded->width, decoded->height);
        ASSERT_FALSE(expected.empty());

        media::JpegFrameDecoder decoder;
        media::YuvFrame frame;
        ASSERT_TRUE(decoder.decode(jpeg.data(), jpeg.size(), shape.size.width, shape.size.height, frame));
        ASSERT_EQ(frame.size(), shape.size);
        for (int plane = 0; plane < 3; ++plane) {
            SCOPED_TRACE(testing::Message() << "plane " << plane);
            const Difference d = Compare(frame, expected, plane);
            EXPECT_LE(d.largest, 2.0);
            EXPECT_LT(d.mean, 0.6);
        }
        // Into a buffer of the size, as the capture loop hands one in.
        const std::uint8_t* buffer = frame.data(0);
        ASSERT_TRUE(decoder.decode(jpeg.data(), jpeg.size(), shape.size.width, shape.size.height, frame));
        EXPECT_EQ(frame.data(0), buffer);
    }
}

// The JPEG without its Huffman tables, as USB cameras send Motion JPEG: the standard tables are assumed.
std::vector<std::uint8_t> WithoutHuffmanTables(const std::vector<std::uint8_t>& jpeg) {
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);  // SOI
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const std::uint8_t marker = jpeg[at + 1];
        const std::size_t length = static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (marker == 0xDA) break;  // the scan: the rest as it is
        if (marker != 0xC4)
            out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                       jpeg.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
        at += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return out;
}

TEST(JpegFrameDecoder, DecodesACamerasPicturesWithoutHuffmanTables) {
    const cv::Size size(320, 240);
    const std::vector<std::uint8_t> jpeg = Jpeg(Scene(size), TJSAMP_422);
    const std::vector<std::uint8_t> bare = WithoutHuffmanTables(jpeg);
    ASSERT_LT(bare.size(), jpeg.size()) << "the tables were taken out";
    media::JpegFrameDecoder decoder;
    media::YuvFrame withTables, without;
    ASSERT_TRUE(decoder.decode(jpeg.data(), jpeg.size(), size.width, size.height, withTables));
    ASSERT_TRUE(decoder.decode(bare.data(), bare.size(), size.width, size.height, without));
    for (int plane = 0; plane < 3; ++plane) EXPECT_EQ(Compare(withTables, without, plane).largest, 0.0);
}

// What it does not decode is left to the caller, who decodes it as before.
TEST(JpegFrameDecoder, LeavesOtherPicturesToTheCaller) {
    const cv::Size size(160, 120);
    const cv::Mat picture = Scene(size);
    const std::vector<std::uint8_t> jpeg = Jpeg(picture, TJSAMP_422);
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    const std::vector<std::uint8_t> full = Jpeg(picture, TJSAMP_444);
    const std::vector<std::uint8_t> greyJpeg = Jpeg(grey, TJSAMP_GRAY, TJPF_GRAY);
    const std::vector<std::uint8_t> cut(jpeg.begin(),
                                        jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
    const std::vector<std::uint8_t> text = {'n', 'o', ' ', 'j', 'p', 'e', 'g'};
    struct Case {
        const char* sentence;
        const std::vector<std::uint8_t>* bytes;
        cv::Size expected;
    };
    const Case cases[] = {
        {"another size than the stream's (one field of an interlaced stream)", &jpeg, {160, 240}},
        {"4:4:4 chroma", &full, size},
        {"greyscale", &greyJpeg, size},
        {"cut short", &cut, size},
        {"no JPEG at all", &text, size},
    };
    media::JpegFrameDecoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        ASSERT_FALSE(c.bytes->empty());
        media::YuvFrame frame;
        EXPECT_FALSE(
            decoder.decode(c.bytes->data(), c.bytes->size(), c.expected.width, c.expected.height, frame));
    }
    media::YuvFrame frame;
    EXPECT_TRUE(decoder.decode(jpeg.data(), jpeg.size(), size.width, size.height, frame))
        << "and a good picture after them decodes";
}

}  // namespace
