#pragma once

#include "media/av_frame_ptr.h"

extern "C" {
struct AVFrame;
struct SwsContext;
}

namespace playback {

// Paints the ID box of the live stamp (capture::CaptureIdStamp) onto a yuv420p frame without converting
// the whole picture: only the top left corner the box covers, with a margin for its smoothed edges, goes
// to BGR, gets the box and comes back. The rest of the frame keeps its bytes.
class YuvIdStamp {
public:
    // The corner converted: the box is 143 x 22 pixels; even sizes keep the chroma samples whole.
    static constexpr int kWidth = 148;
    static constexpr int kHeight = 24;

    YuvIdStamp() = default;
    ~YuvIdStamp();
    YuvIdStamp(const YuvIdStamp&) = delete;
    YuvIdStamp& operator=(const YuvIdStamp&) = delete;

    // `frame` must be writable yuv420p. False when the conversion could not be set up.
    bool paint(AVFrame& frame, int id);

private:
    int m_width = 0, m_height = 0;
    SwsContext* m_toBgr = nullptr;
    SwsContext* m_toYuv = nullptr;
    media::AvFramePtr m_bgr;  // the corner in BGR, stamped
    media::AvFramePtr m_yuv;  // the stamped corner back in yuv420p
};

}  // namespace playback
