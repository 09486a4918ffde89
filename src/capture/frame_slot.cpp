#include "capture/frame_slot.h"

namespace capture {

void FrameSlot::setNotify(std::function<void()> notify) {
    std::lock_guard lock(m_mutex);
    m_notify = std::move(notify);
}

void FrameSlot::publish(const cv::Mat& frame) {
    std::function<void()> notify;
    {
        std::lock_guard lock(m_mutex);
        m_frame = frame;
        ++m_sequence;
        notify = m_notify;
    }
    if (notify) notify();
}

cv::Mat FrameSlot::latest(std::uint64_t* sequence) const {
    std::lock_guard lock(m_mutex);
    if (sequence) *sequence = m_sequence;
    return m_frame;
}

std::uint64_t FrameSlot::sequence() const {
    std::lock_guard lock(m_mutex);
    return m_sequence;
}

void FrameSlot::clear() {
    std::lock_guard lock(m_mutex);
    m_frame = cv::Mat();
}

}  // namespace capture
