/*
 * Converts a picture's planes to packed BGR through a cached swscale context. The AVFrame overload
 * hands its fields to the plane overload, which rebuilds the context only when layout, size or
 * range differs from the last one built, then scales into the caller's Mat.
 */
#include "media/bgr_picture.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "media/av_library.h"
#include "media/jpeg_range_format.h"

namespace media {

BgrConverter::~BgrConverter() {
    av::sws_freeContext(m_context);
}

bool BgrConverter::convert(const std::uint8_t* const planes[], const int strides[], int format, int width,
                           int height, bool fullRange, cv::Mat& bgr) {
    if (width <= 0 || height <= 0 || format < 0) return false;
    // May turn the local `fullRange` on, so it has to run before the cache comparison: YUVJ420P
    // passed with false becomes YUV420P with true.
    const AVPixelFormat source = WithoutJpegRange(static_cast<AVPixelFormat>(format), fullRange);
    if (!av::sws_isSupportedInput(source)) return false;
    if (m_context == nullptr || source != m_format || width != m_width || height != m_height ||
        fullRange != m_fullRange) {
        av::sws_freeContext(m_context);
        m_context = av::sws_getContext(width, height, source, width, height, AV_PIX_FMT_BGR24, SWS_BICUBIC,
                                       nullptr, nullptr, nullptr);
        // The key fields are stored only after success; a null context makes the next call build
        // again.
        if (m_context == nullptr) return false;
        // BT.601, as cameras and the recordings' codecs use at these sizes; RGB is always full range.
        const int* coefficients = av::sws_getCoefficients(SWS_CS_ITU601);
        // Brightness 0, then contrast and saturation in 16.16 fixed point, where 1 << 16 is 1.0:
        // no adjustment.
        av::sws_setColorspaceDetails(m_context, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16,
                                     1 << 16);
        m_format = source;
        m_width = width;
        m_height = height;
        m_fullRange = fullRange;
    }
    bgr.create(height, width, CV_8UC3);
    std::uint8_t* const out[] = {bgr.data, nullptr, nullptr, nullptr};
    const int outStrides[] = {static_cast<int>(bgr.step[0]), 0, 0, 0};
    return av::sws_scale(m_context, planes, strides, 0, height, out, outStrides) == height;
}

bool BgrConverter::convert(const AVFrame& frame, cv::Mat& bgr) {
    return convert(frame.data, frame.linesize, frame.format, frame.width, frame.height,
                   frame.color_range == AVCOL_RANGE_JPEG, bgr);
}

}  // namespace media
