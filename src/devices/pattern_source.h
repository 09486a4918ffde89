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
//
// Like a camera it has sizes it cannot give: nothing wider than kMaxWidth or higher than kMaxHeight (the
// largest frame an endoscope camera delivers) and nothing below 16 pixels a side. A size beyond the
// largest is answered with the default capture size, 640 x 480; a side below 16 is raised to 16. The
// capture loop then finds frames of another size than the setting, as with such a camera.
class PatternSource : public FrameSource {
public:
    static constexpr int kMaxWidth = 4096;
    static constexpr int kMaxHeight = 2160;

    PatternSource(int width, int height, int fps);

    // The size of the frames it delivers when asked for width x height.
    static cv::Size DeliveredSize(int width, int height);

    bool isOpened() const override { return true; }
    // The picture of the next frame, converted to yuv420p as the recordings always converted it.
    bool read(media::YuvFrame& frame) override;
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
    // The frame drawn, in BGR, and the conversion to what read() delivers. Its rows are padded and one row
    // more is allocated, so the conversion never reads past the buffer.
    cv::Mat m_pictureBuffer;
    cv::Mat m_picture;
    media::YuvConverter m_yuv;
    FramePacer m_pacer;
    std::int64_t m_next = 0;
};

}  // namespace devices
