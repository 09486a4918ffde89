#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include <opencv2/core.hpp>

#include "capture/display_scaler.h"

namespace capture {

// The newest stamped frame of the capture loop (or the player), waiting for the window to paint it. The
// worker publishes every frame and calls the notify callback (set by the window to schedule a repaint); the
// window takes the newest frame when it paints. A slow paint never slows the worker: older frames are simply
// replaced. The worker never changes a frame after publishing it, so the window may keep the one it took.
//
// Besides the frame at its own size (what stills and recordings are made of), the slot keeps the same frame
// brought to the picture area's size, made on the publishing thread outside the slot's lock, so that the
// window paints it without scaling. The window tells the slot the area's size.
class FrameSlot {
public:
    // Called on the worker thread after every publish; must only schedule work (no widget access).
    void setNotify(std::function<void()> notify);

    // The picture area's size (any thread; an empty size: no display frames). When it changes while a frame
    // is held, that frame is brought to the new size at once, on the caller's thread.
    void setDisplaySize(cv::Size size);
    cv::Size displaySize() const;

    void publish(const cv::Mat& frame);
    // A live frame in yuv420p: the display copy is scaled and converted from it (DisplayScaler).
    void publish(const media::YuvFrame& frame);

    // The newest frame (shared, read-only) and its sequence number (0 before the first publish); a live
    // frame converted to BGR on the caller's thread.
    cv::Mat latest(std::uint64_t* sequence = nullptr) const;
    // The newest live frame as published (shared, read-only); empty when the newest is a BGR frame.
    media::YuvFrame latestYuv() const;
    std::uint64_t sequence() const;

    // The newest frame together with its copy at the display size (null while no display size is set).
    // The frame is in BGR (`frame`, from the player) or a live yuv420p frame (`yuv`); the other is empty.
    struct Newest {
        cv::Mat frame;
        media::YuvFrame yuv;
        DisplayFrame display;
        std::uint64_t sequence = 0;
    };
    Newest newest() const;

    void clear();

private:
    mutable std::mutex m_mutex;
    cv::Mat m_frame;
    media::YuvFrame m_yuv;
    DisplayFrame m_display;
    cv::Size m_displaySize;
    std::uint64_t m_sequence = 0;
    std::function<void()> m_notify;
    DisplayScaler m_scaler;  // thread-safe by itself; used outside m_mutex

    template <typename Frame>
    void publishFrame(const Frame& frame);
};

}  // namespace capture
