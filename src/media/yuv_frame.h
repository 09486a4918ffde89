#pragma once

#include <cstddef>
#include <cstdint>

#include <opencv2/core.hpp>

#include "media/av_frame_ptr.h"

extern "C" {
struct SwsContext;
}

namespace media {

// A live picture in yuv420p: BT.601 at video range (luma 16..235), as cameras deliver it and the recordings'
// codecs take it. The luma plane is width x height, each chroma plane half of that rounded up. The three
// planes lie in one buffer held by a cv::Mat, so copies of a frame share the pixels as cv::Mat copies do (a
// frame handed on is never written into again; see capture::FramePool). Every row starts 64-byte aligned and
// the buffer ends with room to spare, so swscale and the codecs may read a little past a row's end.
class YuvFrame {
public:
    // The bytes a buffer needs for a frame of the size.
    static std::size_t BufferBytes(int width, int height);

    YuvFrame() = default;
    // A frame with a buffer of its own; the pixels are undefined.
    YuvFrame(int width, int height);
    // The planes laid over `buffer` (8-bit, continuous, at least BufferBytes(width, height) bytes), shared.
    YuvFrame(int width, int height, cv::Mat buffer);

    // Makes the frame width x height: like cv::Mat::create, its buffer is kept when it has the size already
    // (whoever else holds it sees the new pixels: hand in a buffer nobody else holds), else it gets a new
    // one.
    void create(int width, int height);
    void release();

    bool empty() const { return m_buffer.empty(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    cv::Size size() const { return {m_width, m_height}; }
    int planeWidth(int plane) const { return plane == 0 ? m_width : (m_width + 1) / 2; }
    int planeHeight(int plane) const { return plane == 0 ? m_height : (m_height + 1) / 2; }

    // Plane 0 is Y, 1 is U (Cb), 2 is V (Cr). Like cv::Mat, a const frame still gives its pixels to write.
    std::uint8_t* data(int plane) const { return m_data[plane]; }
    int stride(int plane) const { return m_stride[plane]; }
    // The planes and strides as swscale and libavutil take them (four entries, the last empty).
    std::uint8_t* const* planes() const { return m_data; }
    const int* strides() const { return m_stride; }

    const cv::Mat& buffer() const { return m_buffer; }
    // True when this frame is the only holder of its buffer.
    bool soleHolder() const;

    // The pixels into `other`, which keeps its buffer when create() allows.
    void copyTo(YuvFrame& other) const;

    // An AVFrame (yuv420p, video range) over the planes that holds a reference to the buffer until the frame
    // and every reference made from it are freed: an encoder may keep it as long as it wants. The size may be
    // cut to `width` x `height` (no larger than the frame's), dropping the right columns and bottom rows.
    AvFramePtr avFrame(int width, int height) const;
    AvFramePtr avFrame() const { return avFrame(m_width, m_height); }

private:
    void layOut();

    cv::Mat m_buffer;
    int m_width = 0;
    int m_height = 0;
    std::uint8_t* m_data[4] = {nullptr, nullptr, nullptr, nullptr};
    int m_stride[4] = {0, 0, 0, 0};
};

// Pictures of any layout swscale reads (a decoded frame, a camera's raw buffer, a BGR picture) into
// YuvFrames of the same size. A picture already in yuv420p at video range is copied as it is; others are
// converted with the flags of the program's video reader and writer, so a BGR picture becomes exactly what
// the recordings made of it. The conversion is kept for the next picture of the same layout and size. One
// thread at a time.
class YuvConverter {
public:
    YuvConverter() = default;
    ~YuvConverter();
    YuvConverter(const YuvConverter&) = delete;
    YuvConverter& operator=(const YuvConverter&) = delete;

    // The planes of a picture in `format` (an AVPixelFormat) into `out` (YuvFrame::create). `fullRange`: a
    // YUV picture's luma spans 0..255 (JPEG) rather than 16..235; RGB is always full range. False for a
    // format swscale cannot read or an empty size.
    bool convert(const std::uint8_t* const planes[], const int strides[], int format, int width, int height,
                 bool fullRange, YuvFrame& out);
    bool convert(const AVFrame& frame, YuvFrame& out);
    // An 8-bit BGR picture (CV_8UC3). Its rows must allow swscale to read 32 bytes past their end. Of an
    // odd size, the even part is converted as the even picture alone would be (the recording keeps only
    // that) and the last column or row on its own.
    bool convertBgr(const cv::Mat& bgr, YuvFrame& out);

private:
    // A JPEG's full-range 4:2:0 or 4:2:2 planes (`rowsPerChroma`: 4:2:2) to video range: the samples are
    // narrowed on their own, to swscale's values (media/yuv_range.h), and only 4:2:2 chroma goes through
    // swscale, taken to half its height. Several times quicker than the whole conversion in swscale, whose
    // range mapping is not vectorised; luma comes out the same, chroma off by a level here and there.
    bool narrowJpeg(const std::uint8_t* const planes[], const int strides[], bool rowsPerChroma, int width,
                    int height, YuvFrame& out);

    SwsContext* m_context = nullptr;
    SwsContext* m_halveRows = nullptr;  // 4:2:2 chroma, two rows to one
    cv::Mat m_rows;                     // 4:2:2 chroma narrowed, before it is halved
    int m_format = -1;
    int m_width = 0;
    int m_height = 0;
    bool m_fullRange = false;
};

// YuvFrames brought to another size, or to the screen's 32-bit pixels (B, G, R, 255) at another size:
// averaging over the area each output pixel covers when shrinking, so fine lines do not shimmer. The
// conversion is kept for the next frame of the same sizes. One thread at a time.
class YuvScaler {
public:
    YuvScaler() = default;
    ~YuvScaler();
    YuvScaler(const YuvScaler&) = delete;
    YuvScaler& operator=(const YuvScaler&) = delete;

    // `from` at the size `to` has (which must be set, and may differ).
    bool scale(const YuvFrame& from, YuvFrame& to);
    // `from` into `bgra` (CV_8UC4, its size set) as B, G, R, 255 pixels. Its rows must leave room for 32
    // bytes past their end, and one row more after the last.
    bool scaleToBgra(const YuvFrame& from, cv::Mat& bgra);

private:
    SwsContext* m_context = nullptr;   // yuv420p to yuv420p at another size
    SwsContext* m_toScreen = nullptr;  // yuv420p to B, G, R, 255 at the same size
    YuvFrame m_scaled;                 // scaleToBgra's planes at the output's size
};

// A YuvFrame as 8-bit BGR, the way the program's video reader converts its frames.
bool YuvToBgr(const YuvFrame& frame, cv::Mat& bgr);

}  // namespace media
