#pragma once

#include <cstddef>
#include <cstdint>

#include <opencv2/core.hpp>

#include "media/yuv_frame.h"

namespace media {

// Motion JPEG pictures (a camera's packets, the frames of an MJPEG clip) decoded with libjpeg-turbo into
// yuv420p frames at video range. libjpeg-turbo takes little more than half the time libavcodec's MJPEG
// decoder takes for the same picture; both give the picture's own samples, up to the rounding of their
// inverse DCTs. Its planes are narrowed and brought to 4:2:0 as YuvConverter does with libavcodec's. One
// thread at a time.
class JpegFrameDecoder {
public:
    JpegFrameDecoder();
    ~JpegFrameDecoder();
    JpegFrameDecoder(const JpegFrameDecoder&) = delete;
    JpegFrameDecoder& operator=(const JpegFrameDecoder&) = delete;

    // The JPEG in `data` into `out` (YuvFrame::create). Only a whole, undamaged YCbCr picture of `width` x
    // `height` with 4:2:0 or 4:2:2 chroma is decoded here; anything else (another size, such as one field
    // of an interlaced stream; other chroma; a warning on damaged data) gives false, and the caller decodes
    // it as before.
    bool decode(const std::uint8_t* data, std::size_t size, int width, int height, YuvFrame& out);

private:
    void* m_handle = nullptr;  // TurboJPEG's decompressor
    cv::Mat m_planes;          // the decoded planes, full range, before they are narrowed
    YuvConverter m_converter;
};

}  // namespace media
