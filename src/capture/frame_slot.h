#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include <opencv2/core.hpp>

namespace capture {

// The newest stamped frame of the capture loop, waiting for the window to paint it. The loop publishes
// every frame and calls the notify callback (set by the window to schedule a repaint); the window takes
// the newest frame when it paints. A slow paint never slows the loop: older frames are simply replaced.
// The loop never changes a frame after publishing it, so the window may keep the one it took.
class FrameSlot {
public:
    // Called on the capture thread after every publish; must only schedule work (no widget access).
    void setNotify(std::function<void()> notify);

    void publish(const cv::Mat& frame);

    // The newest frame (shared, read-only) and its sequence number (0 before the first publish).
    cv::Mat latest(std::uint64_t* sequence = nullptr) const;
    std::uint64_t sequence() const;

    void clear();

private:
    mutable std::mutex m_mutex;
    cv::Mat m_frame;
    std::uint64_t m_sequence = 0;
    std::function<void()> m_notify;
};

}  // namespace capture
