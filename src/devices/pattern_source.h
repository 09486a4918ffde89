#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

#include "devices/frame_pacer.h"
#include "devices/frame_source.h"

namespace devices {

// The built-in test picture: what an endoscope shows, so stamps, stills and recordings can be checked
// without a camera. A dark surround, a round lit field with slowly drifting tissue texture and vessels,
// a moving lesion with a highlight, and the frame number at the bottom left. Delivered at the capture
// size and frame rate of the settings, paced in real time.
class PatternSource : public FrameSource {
public:
    PatternSource(int width, int height, int fps);

    bool isOpened() const override { return true; }
    bool read(cv::Mat& frame) override;
    void release() override {}
    cv::Size size() const override { return m_size; }
    double fps() const override { return m_fps; }

    // The picture of frame n, without pacing (tests and benchmarks draw frames directly).
    void render(std::int64_t n, cv::Mat& frame) const;

private:
    cv::Size m_size;
    double m_fps;
    int m_margin;       // how far the texture may drift from its centre position
    cv::Mat m_texture;  // tissue, larger than a frame by the margin on every side
    cv::Mat m_field;    // 8-bit mask of the lit round field
    FramePacer m_pacer;
    std::int64_t m_next = 0;
};

}  // namespace devices
