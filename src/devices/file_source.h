#pragma once

#include <string>

#include "devices/frame_pacer.h"
#include "devices/frame_source.h"
#include "media/av_clip_reader.h"
#include "media/av_frame_ptr.h"
#include "media/jpeg_frame_decoder.h"
#include "media/yuv_frame.h"

namespace devices {

// A video file standing in for the camera, played in a loop at its own frame rate. Opening decodes the
// first frame, so a file that cannot be decoded counts as a camera that cannot be opened.
class FileSource : public FrameSource {
public:
    explicit FileSource(const std::string& path);

    bool isOpened() const override;
    // The decoder's picture; converted only when the clip is not in yuv420p at video range. The pictures
    // of a Motion JPEG clip are decoded as a camera's are (media::JpegFrameDecoder).
    bool read(media::YuvFrame& frame) override;
    void release() override;
    cv::Size size() const override;
    double fps() const override;

private:
    // The next frame of a Motion JPEG clip; false at its end.
    bool readJpeg(media::YuvFrame& frame);

    std::string m_path;
    media::AvClipReader m_clip;
    media::AvFramePtr m_picture;  // the frame decoded last
    bool m_opened = false;
    bool m_firstPending = false;  // the first frame, decoded while opening, is handed out by the first read
    cv::Size m_size;
    media::YuvConverter m_yuv;
    bool m_jpeg = false;  // a Motion JPEG clip, read packet by packet
    media::AvPacketPtr m_packet;
    media::JpegFrameDecoder m_jpegDecoder;
    double m_fps = 30.0;
    FramePacer m_pacer{30.0};
};

}  // namespace devices
