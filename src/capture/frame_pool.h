#pragma once

#include <cstddef>
#include <vector>

#include <opencv2/core.hpp>

#include "media/yuv_frame.h"

namespace capture {

// Full-size frame buffers the capture loop fills again and again, so a turn neither allocates a frame
// nor faults fresh pages in. A buffer is handed out again only once nobody else holds it: the frame
// slot, the window, the recording's queue and the still writer keep their frames by reference, and
// while any of them does, the buffer stays theirs untouched. When every pooled buffer is busy (a slow
// encoder, a still being written) a fresh frame is allocated; the pool never makes the loop wait.
class FramePool {
public:
    explicit FramePool(std::size_t capacity = 8) : m_capacity(capacity) {}

    // A buffer of the size and type, which nobody else holds; its content is whatever it held last.
    cv::Mat take(cv::Size size, int type);
    // A yuv420p frame of the size over such a buffer.
    media::YuvFrame takeYuv(cv::Size size);

    std::size_t pooled() const { return m_buffers.size(); }

private:
    std::size_t m_capacity;
    std::vector<cv::Mat> m_buffers;
    std::size_t m_next = 0;  // where the search for a free buffer starts: the oldest hand-out first
};

// True when `frame` is the only holder of its data (its buffer may be written without anybody seeing it).
bool SoleHolder(const cv::Mat& frame);

}  // namespace capture
