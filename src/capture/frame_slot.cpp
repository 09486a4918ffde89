#include "capture/frame_slot.h"

#include <type_traits>
#include <utility>

namespace capture {

void FrameSlot::setNotify(std::function<void()> notify) {
    std::lock_guard lock(m_mutex);
    m_notify = std::move(notify);
}

void FrameSlot::setDisplaySize(cv::Size size) {
    cv::Mat frame;
    media::YuvFrame yuv;
    std::uint64_t sequence = 0;
    {
        std::lock_guard lock(m_mutex);
        if (size == m_displaySize) return;
        m_displaySize = size;
        frame = m_frame;
        yuv = m_yuv;
        sequence = m_sequence;
    }
    // The frame already shown is brought to the new size too (a paused player publishes no other), unless
    // a newer frame arrived meanwhile; that one was scaled by its publisher.
    DisplayFrame display = yuv.empty() ? m_scaler.scale(frame, size) : m_scaler.scale(yuv, size);
    std::lock_guard lock(m_mutex);
    if (m_sequence == sequence && m_displaySize == size) std::swap(m_display, display);
}

cv::Size FrameSlot::displaySize() const {
    std::lock_guard lock(m_mutex);
    return m_displaySize;
}

void FrameSlot::publish(const cv::Mat& frame) {
    publishFrame(frame);
}

void FrameSlot::publish(const media::YuvFrame& frame) {
    publishFrame(frame);
}

template <typename Frame>
void FrameSlot::publishFrame(const Frame& frame) {
    const cv::Size size = displaySize();
    // Scaled before taking the lock: the window reading the previous frame never waits for it.
    DisplayFrame display = m_scaler.scale(frame, size);
    std::function<void()> notify;
    cv::Mat previous;
    media::YuvFrame previousYuv;
    if constexpr (std::is_same_v<Frame, cv::Mat>)
        previous = frame;
    else
        previousYuv = frame;
    {
        std::lock_guard lock(m_mutex);
        std::swap(m_frame, previous);
        std::swap(m_yuv, previousYuv);
        std::swap(m_display, display);
        ++m_sequence;
        notify = m_notify;
    }
    // The previous frames are let go here, outside the lock.
    if (notify) notify();
}

cv::Mat FrameSlot::latest(std::uint64_t* sequence) const {
    cv::Mat frame;
    media::YuvFrame yuv;
    {
        std::lock_guard lock(m_mutex);
        if (sequence) *sequence = m_sequence;
        frame = m_frame;
        yuv = m_yuv;
    }
    if (!yuv.empty()) media::YuvToBgr(yuv, frame);
    return frame;
}

media::YuvFrame FrameSlot::latestYuv() const {
    std::lock_guard lock(m_mutex);
    return m_yuv;
}

std::uint64_t FrameSlot::sequence() const {
    std::lock_guard lock(m_mutex);
    return m_sequence;
}

FrameSlot::Newest FrameSlot::newest() const {
    std::lock_guard lock(m_mutex);
    return {m_frame, m_yuv, m_display, m_sequence};
}

void FrameSlot::clear() {
    std::lock_guard lock(m_mutex);
    m_frame = cv::Mat();
    m_yuv.release();
    m_display.reset();
}

}  // namespace capture
