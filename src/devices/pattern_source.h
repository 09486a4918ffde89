#pragma once

#include <cstdint>
#include <vector>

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
    // The picture of the next frame in yuv420p, drawn straight into the frame's planes.
    bool read(media::YuvFrame& frame) override;
    void release() override {}
    cv::Size size() const override { return m_size; }
    double fps() const override { return m_fps; }

    // The picture of frame n, without pacing (tests and benchmarks draw frames directly).
    void render(std::int64_t n, cv::Mat& frame) const;
    // The same picture drawn straight into yuv420p planes at video range (YuvFrame::create), as read()
    // delivers it: what converting render()'s picture gives, but for the rounding along the edges of the
    // field and of the lesion, where the conversion mixes neighbouring pixels a little differently.
    void render(std::int64_t n, media::YuvFrame& frame) const;

private:
    // Where the scope has drifted over the tissue at time t: the texture's offset.
    cv::Point drift(double t) const;

    cv::Size m_size;
    double m_fps;
    int m_margin;       // how far the texture may drift from its centre position
    cv::Mat m_texture;  // tissue, larger than a frame by the margin on every side
    cv::Mat m_field;    // 8-bit mask of the lit round field

    // The same in yuv420p, converted once. Luma is converted pixel by pixel, so one plane serves every
    // drift. A chroma sample covers two by two pixels starting at an even frame position, which falls on an
    // odd texture position when the drift is odd: the texture's chroma is kept for each of the four
    // parities of the drift (index: x parity + 2 * y parity).
    cv::Mat m_textureY;
    cv::Mat m_textureU[4];
    cv::Mat m_textureV[4];
    // Each row's run of lit pixels, [first, end); the field is round, so one run a row (empty: first == end).
    std::vector<cv::Vec2i> m_fieldRuns;
    // The flat colours in Y, U, V.
    cv::Vec3b m_surround, m_lesion, m_highlight, m_text;

    FramePacer m_pacer;
    std::int64_t m_next = 0;
};

}  // namespace devices
