/*
 * Draws the ID box by taking only the frame's top left corner through BGR and copying the stamped
 * pixels back over the same place. paint() sets up two scalers and two corner buffers on its first
 * call and keeps them for as long as the corner's size stays the same, so a run of equal frames
 * sets up once. Because each call reuses these members, one object must not paint from two threads
 * at a time.
 */
#include "playback/yuv_id_stamp.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <opencv2/core.hpp>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "capture/capture_stamp.h"

namespace playback {

YuvIdStamp::~YuvIdStamp() {
    // sws_freeContext accepts null, so an object that never painted can be destroyed too.
    sws_freeContext(m_toBgr);
    sws_freeContext(m_toYuv);
}

bool YuvIdStamp::paint(AVFrame& frame, int id) {
    if (frame.format != AV_PIX_FMT_YUV420P) return false;
    // Rounding down to even gives chroma planes of exactly half the size: a frame 101 pixels wide
    // converts 100. A frame one pixel wide gives 0 and is left unpainted, which counts as success.
    const int width = std::min(kWidth, frame.width) & ~1;
    const int height = std::min(kHeight, frame.height) & ~1;
    if (width <= 0 || height <= 0) return true;
    if (width != m_width || height != m_height) {
        sws_freeContext(m_toBgr);
        sws_freeContext(m_toYuv);
        // The flags of the program's video reader and writer, so the corner converts as whole frames did.
        m_toBgr = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGR24, SWS_BICUBIC,
                                 nullptr, nullptr, nullptr);
        m_toYuv = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                 nullptr, nullptr, nullptr);
        m_width = width;
        m_height = height;
        m_bgr = media::NewAvFrame();
        m_yuv = media::NewAvFrame();
        if (m_bgr && m_yuv) {
            m_bgr->format = AV_PIX_FMT_BGR24;
            m_yuv->format = AV_PIX_FMT_YUV420P;
            m_bgr->width = m_yuv->width = width;
            m_bgr->height = m_yuv->height = height;
            // Dropping m_bgr is enough to make the check below treat the whole setup as failed.
            if (av_frame_get_buffer(m_bgr.get(), 0) < 0 || av_frame_get_buffer(m_yuv.get(), 0) < 0) m_bgr.reset();
        }
    }
    if (m_toBgr == nullptr || m_toYuv == nullptr || !m_bgr || !m_yuv) {
        // No corner has size 0, so the next call builds everything again instead of using a
        // half-finished setup.
        m_width = m_height = 0;
        return false;
    }

    sws_scale(m_toBgr, frame.data, frame.linesize, 0, height, m_bgr->data, m_bgr->linesize);
    // The Mat wraps the buffer without copying, so the box lands in m_bgr itself; the line size is
    // passed because rows may be padded.
    cv::Mat corner(height, width, CV_8UC3, m_bgr->data[0], static_cast<std::size_t>(m_bgr->linesize[0]));
    capture::CaptureIdStamp(corner, id);
    sws_scale(m_toYuv, m_bgr->data, m_bgr->linesize, 0, height, m_yuv->data, m_yuv->linesize);

    // Row by row into the frame: the planes' padding beyond the corner's right edge stays out of it.
    for (int plane = 0; plane < 3; ++plane) {
        // A full corner copies 24 rows of 148 bytes for luma and 12 rows of 74 for each chroma
        // plane.
        const int rows = plane == 0 ? height : height / 2;
        const std::size_t bytes = static_cast<std::size_t>(plane == 0 ? width : width / 2);
        for (int y = 0; y < rows; ++y)
            std::memcpy(frame.data[plane] + static_cast<std::ptrdiff_t>(y) * frame.linesize[plane],
                        m_yuv->data[plane] + static_cast<std::ptrdiff_t>(y) * m_yuv->linesize[plane], bytes);
    }
    return true;
}

}  // namespace playback
