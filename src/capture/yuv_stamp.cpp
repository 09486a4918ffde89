#include "capture/yuv_stamp.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "capture/capture_stamp.h"
#include "media/av_library.h"

namespace capture {

namespace {

// Beyond the boxes, the corners keep this much room for their smoothed edges (they tint two pixels).
constexpr int kMargin = 4;
// The date box reaches 147 pixels in from the right edge, the time box 100; both 22 rows deep.
constexpr int kDateWidth = 148;
constexpr int kTimeWidth = 101;
constexpr int kBoxHeight = 22;

// A corner from (x0, y0) to the frame's edges or to (x1, y1), its left and top edges even.
cv::Rect EvenCorner(int x0, int y0, int x1, int y1) {
    x0 = std::max(0, x0) & ~1;
    y0 = std::max(0, y0) & ~1;
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Meet(const cv::Rect& a, const cv::Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

}  // namespace

YuvStamp::~YuvStamp() {
    for (Corner& corner : m_corners) {
        av::sws_freeContext(corner.toBgr);
        av::sws_freeContext(corner.toYuv);
    }
}

std::vector<cv::Rect> YuvStamp::StampCorners(cv::Size frame) {
    const int w = frame.width, h = frame.height;
    std::vector<cv::Rect> corners = {
        EvenCorner(0, 0, std::min(kIdWidth, w), std::min(kIdHeight, h)),
        EvenCorner(w - kDateWidth - kMargin, 0, w, std::min(kBoxHeight + kMargin, h)),
        EvenCorner(w - kTimeWidth - kMargin, h - kBoxHeight - kMargin, w, h),
    };
    // Corners that overlap or touch become one: painting a pixel twice would darken the smoothed edges.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < corners.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < corners.size() && !merged; ++j)
                if (Meet(corners[i], corners[j])) {
                    corners[i] |= corners[j];
                    corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
    corners.erase(std::remove_if(corners.begin(), corners.end(), [](const cv::Rect& r) { return r.empty(); }),
                  corners.end());
    return corners;
}

template <typename Draw>
bool YuvStamp::paintCorner(std::size_t index, std::uint8_t* const planes[], const int strides[],
                           cv::Rect rect, const Draw& draw) {
    if (m_corners.size() <= index) m_corners.resize(index + 1);
    Corner& corner = m_corners[index];
    const int width = rect.width, height = rect.height;
    if (width != corner.width || height != corner.height || !corner.bgr || !corner.yuv) {
        av::sws_freeContext(corner.toBgr);
        av::sws_freeContext(corner.toYuv);
        // The flags of the program's video reader and writer, so the corner converts as whole frames did.
        corner.toBgr = av::sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGR24,
                                          SWS_BICUBIC, nullptr, nullptr, nullptr);
        corner.toYuv = av::sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUV420P,
                                          SWS_BICUBIC, nullptr, nullptr, nullptr);
        corner.width = width;
        corner.height = height;
        corner.bgr = media::NewAvFrame();
        corner.yuv = media::NewAvFrame();
        if (corner.bgr && corner.yuv) {
            corner.bgr->format = AV_PIX_FMT_BGR24;
            corner.yuv->format = AV_PIX_FMT_YUV420P;
            corner.bgr->width = corner.yuv->width = width;
            corner.bgr->height = corner.yuv->height = height;
            if (av::av_frame_get_buffer(corner.bgr.get(), 0) < 0 ||
                av::av_frame_get_buffer(corner.yuv.get(), 0) < 0)
                corner.bgr.reset();
        }
    }
    if (corner.toBgr == nullptr || corner.toYuv == nullptr || !corner.bgr || !corner.yuv) {
        corner.width = corner.height = 0;
        return false;
    }

    // The corner's planes: its left and top edges are even, so its chroma starts at half of them.
    const std::uint8_t* from[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        from[plane] =
            planes[plane] + static_cast<std::ptrdiff_t>(rect.y >> shift) * strides[plane] + (rect.x >> shift);
    }
    av::sws_scale(corner.toBgr, from, strides, 0, height, corner.bgr->data, corner.bgr->linesize);
    cv::Mat bgr(height, width, CV_8UC3, corner.bgr->data[0],
                static_cast<std::size_t>(corner.bgr->linesize[0]));
    draw(bgr, rect.tl());
    av::sws_scale(corner.toYuv, corner.bgr->data, corner.bgr->linesize, 0, height, corner.yuv->data,
                  corner.yuv->linesize);

    // Row by row into the frame: the planes' padding beyond the corner's right edge stays out of it.
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        const int rows = (height + shift) >> shift;
        const std::size_t bytes = static_cast<std::size_t>((width + shift) >> shift);
        std::uint8_t* to = const_cast<std::uint8_t*>(from[plane]);
        for (int y = 0; y < rows; ++y)
            std::memcpy(
                to + static_cast<std::ptrdiff_t>(y) * strides[plane],
                corner.yuv->data[plane] + static_cast<std::ptrdiff_t>(y) * corner.yuv->linesize[plane],
                bytes);
    }
    return true;
}

bool YuvStamp::paint(const media::YuvFrame& frame, const storage::CaptureTime& time, int id) {
    if (frame.empty()) return false;
    const cv::Size size = frame.size();
    const std::vector<cv::Rect> corners = StampCorners(size);
    bool painted = true;
    for (std::size_t i = 0; i < corners.size(); ++i)
        painted = paintCorner(i, frame.planes(), frame.strides(), corners[i],
                              [&](cv::Mat& part, cv::Point origin) {
                                  CaptureStampPart(part, origin, size, time, id);
                              }) &&
                  painted;
    return painted;
}

bool YuvStamp::paintId(AVFrame& frame, int id) {
    if (frame.format != AV_PIX_FMT_YUV420P) return false;
    const int width = std::min(kIdWidth, frame.width) & ~1;
    const int height = std::min(kIdHeight, frame.height) & ~1;
    if (width <= 0 || height <= 0) return true;
    return paintCorner(0, frame.data, frame.linesize, cv::Rect(0, 0, width, height),
                       [&](cv::Mat& part, cv::Point origin) { CaptureIdStampPart(part, origin, id); });
}

}  // namespace capture
