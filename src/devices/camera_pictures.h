#pragma once

#include <opencv2/core.hpp>

#include "media/av_frame_ptr.h"
#include "media/jpeg_frame_decoder.h"
#include "media/yuv_frame.h"

extern "C" {
struct AVCodecContext;
struct AVCodecParameters;
struct AVPacket;
}

namespace devices {

// A camera's packets as yuv420p frames (media::YuvFrame): Motion JPEG decoded one packet one picture, with
// libjpeg-turbo (media::JpegFrameDecoder) or, for a picture it does not take, libavcodec; a raw layout
// (YUYV and the like) taken as it lies in the packet and only converted. One thread at a time.
class CameraPictures {
public:
    CameraPictures() = default;
    ~CameraPictures();
    CameraPictures(const CameraPictures&) = delete;
    CameraPictures& operator=(const CameraPictures&) = delete;

    // For the packets of the stream `stream` describes. False when it is neither raw video of a known
    // layout nor a codec libavcodec decodes.
    bool open(const AVCodecParameters& stream);
    void close();

    // The picture of one packet into `frame`, converted straight to yuv420p at video range (copied when
    // it is that already). False for a packet that does not hold a whole picture (the driver flagged it
    // broken, a JPEG cut short).
    bool toYuv(const AVPacket& packet, media::YuvFrame& frame);

private:
    AVCodecContext* m_decoder = nullptr;  // null for raw video
    int m_rawFormat = -1;
    int m_width = 0;
    int m_height = 0;
    media::AvFramePtr m_picture;
    media::YuvConverter m_yuv;
    bool m_jpeg = false;  // Motion JPEG
    media::JpegFrameDecoder m_jpegDecoder;
};

}  // namespace devices
