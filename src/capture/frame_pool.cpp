#include "capture/frame_pool.h"

namespace capture {

bool SoleHolder(const cv::Mat& frame) {
    // Read with an atomic add of nothing: other threads drop their references with atomic decrements.
    return frame.u != nullptr && CV_XADD(&frame.u->refcount, 0) == 1;
}

cv::Mat FramePool::take(cv::Size size, int type) {
    const std::size_t n = m_buffers.size();
    for (std::size_t i = 0; i < n; ++i) {
        cv::Mat& buffer = m_buffers[(m_next + i) % n];
        if (buffer.size() != size || buffer.type() != type || !buffer.isContinuous()) continue;
        if (!SoleHolder(buffer)) continue;
        m_next = (m_next + i + 1) % n;
        return buffer;
    }
    cv::Mat fresh(size, type);
    if (n < m_capacity) {
        m_buffers.push_back(fresh);
    } else {
        // Full of busy buffers (or of another size): the oldest free one of another size makes room.
        for (cv::Mat& buffer : m_buffers) {
            if ((buffer.size() != size || buffer.type() != type) && SoleHolder(buffer)) {
                buffer = fresh;
                break;
            }
        }
    }
    return fresh;
}

media::YuvFrame FramePool::takeYuv(cv::Size size) {
    const std::size_t bytes = media::YuvFrame::BufferBytes(size.width, size.height);
    if (bytes == 0) return {};
    return media::YuvFrame(size.width, size.height, take(cv::Size(static_cast<int>(bytes), 1), CV_8UC1));
}

}  // namespace capture
