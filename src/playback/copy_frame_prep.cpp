#include "playback/copy_frame_prep.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "media/av_library.h"

namespace playback {

namespace {

// Makes `frame` a writable yuv420p picture of the given size, keeping its buffers when they fit and no one
// else holds them.
bool OwnPicture(AVFrame& frame, int width, int height) {
    if (frame.buf[0] != nullptr && frame.width == width && frame.height == height &&
        frame.format == AV_PIX_FMT_YUV420P && av::av_frame_is_writable(&frame))
        return true;
    av::av_frame_unref(&frame);
    frame.width = width;
    frame.height = height;
    frame.format = AV_PIX_FMT_YUV420P;
    return av::av_frame_get_buffer(&frame, 0) >= 0;
}

}  // namespace

CopyFramePrep::CopyFramePrep(int width, int height, std::optional<int> stampId)
    : m_width(width), m_height(height), m_stampId(stampId) {}

CopyFramePrep::~CopyFramePrep() {
    av::sws_freeContext(m_scale);
}

bool CopyFramePrep::apply(media::AvFramePtr& frame, media::AvFramePtr& spare) {
    const bool resize = frame->width != m_width || frame->height != m_height || frame->format != AV_PIX_FMT_YUV420P;
    if (!resize && !m_stampId) return true;
    if (!spare) spare = media::NewAvFrame();
    if (!spare || !OwnPicture(*spare, m_width, m_height)) return false;
    if (resize) {
        // INTER_AREA's counterpart: averages when shrinking, interpolates when enlarging.
        m_scale = av::sws_getCachedContext(m_scale, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                       m_width, m_height, AV_PIX_FMT_YUV420P, SWS_AREA, nullptr, nullptr, nullptr);
        if (m_scale == nullptr) return false;
        if (av::sws_scale(m_scale, frame->data, frame->linesize, 0, frame->height, spare->data, spare->linesize) !=
            m_height)
            return false;
    } else if (av::av_frame_copy(spare.get(), frame.get()) < 0) {
        return false;
    }
    av::av_frame_copy_props(spare.get(), frame.get());
    frame.swap(spare);
    av::av_frame_unref(spare.get());  // the decoder's picture goes back to its pool
    if (m_stampId) return m_stamp.paintId(*frame, *m_stampId);
    return true;
}

}  // namespace playback
