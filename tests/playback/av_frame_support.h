#pragma once

// Converting between the BGR pictures the tests draw and the yuv420p frames the clip copies work on, with
// the converter and flags of the program's video reader and writer.

#include <opencv2/core.hpp>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "media/av_frame_ptr.h"
#include "media/av_library.h"

namespace avframes {

inline cv::Mat ToBgr(const AVFrame& frame) {
    cv::Mat bgr(frame.height, frame.width, CV_8UC3);
    SwsContext* sws = av::sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                     frame.width, frame.height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr,
                                     nullptr);
    uint8_t* planes[4] = {bgr.data, nullptr, nullptr, nullptr};
    int steps[4] = {static_cast<int>(bgr.step[0]), 0, 0, 0};
    av::sws_scale(sws, frame.data, frame.linesize, 0, frame.height, planes, steps);
    av::sws_freeContext(sws);
    return bgr;
}

inline media::AvFramePtr ToYuv(const cv::Mat& bgr) {
    media::AvFramePtr frame = media::NewAvFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = bgr.cols;
    frame->height = bgr.rows;
    if (av::av_frame_get_buffer(frame.get(), 0) < 0) return {};
    SwsContext* sws = av::sws_getContext(bgr.cols, bgr.rows, AV_PIX_FMT_BGR24, bgr.cols, bgr.rows, AV_PIX_FMT_YUV420P,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    const uint8_t* planes[4] = {bgr.data, nullptr, nullptr, nullptr};
    int steps[4] = {static_cast<int>(bgr.step[0]), 0, 0, 0};
    av::sws_scale(sws, planes, steps, 0, bgr.rows, frame->data, frame->linesize);
    av::sws_freeContext(sws);
    return frame;
}

// The largest difference of two frames' bytes in each plane inside (or, with `outside`, outside) the
// rectangle of luma pixels `r` (even-aligned).
inline int MaxPlaneDifference(const AVFrame& a, const AVFrame& b, cv::Rect r, bool outside = false) {
    int largest = 0;
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        const int w = (a.width + shift) >> shift, h = (a.height + shift) >> shift;
        const cv::Rect pr(r.x >> shift, r.y >> shift, r.width >> shift, r.height >> shift);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (pr.contains({x, y}) == outside) continue;
                const int d = a.data[plane][y * a.linesize[plane] + x] - b.data[plane][y * b.linesize[plane] + x];
                largest = std::max(largest, d < 0 ? -d : d);
            }
    }
    return largest;
}

}  // namespace avframes
