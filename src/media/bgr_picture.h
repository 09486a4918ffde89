#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

extern "C" {
struct AVFrame;
struct SwsContext;
}

namespace media {

// FFmpeg pictures (a decoded frame, or a raw buffer) as 8-bit BGR frames (the library's pictures of
// recordings), converted with swscale. The conversion is kept for the next picture of the same layout and
// size. One thread at a time.
class BgrConverter {
public:
    BgrConverter() = default;
    ~BgrConverter();
    BgrConverter(const BgrConverter&) = delete;
    BgrConverter& operator=(const BgrConverter&) = delete;

    // The planes of a picture in `format` (an AVPixelFormat) into `bgr`, which keeps its buffer when it
    // already has the size and type. `fullRange`: the luma spans 0..255 (JPEG) rather than 16..235. False
    // for a format swscale cannot read or an empty size.
    bool convert(const std::uint8_t* const planes[], const int strides[], int format, int width, int height,
                 bool fullRange, cv::Mat& bgr);
    bool convert(const AVFrame& frame, cv::Mat& bgr);

private:
    SwsContext* m_context = nullptr;
    int m_format = -1;
    int m_width = 0;
    int m_height = 0;
    bool m_fullRange = false;
};

}  // namespace media
