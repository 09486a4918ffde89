#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "media/av_frame_ptr.h"
#include "media/yuv_frame.h"
#include "storage/capture_names.h"

extern "C" {
struct AVFrame;
struct SwsContext;
}

namespace capture {

// Paints the stamp (CaptureStamp) or its ID box alone (CaptureIdStamp) onto a yuv420p picture without
// converting the whole picture: only the corners the boxes cover, with a margin for their smoothed edges,
// go to BGR, get their boxes and come back. The rest of the frame keeps its bytes. Corners that meet on a
// small frame are converted as one piece, so no pixel is painted twice. One thread at a time.
class YuvStamp {
public:
    // The corner around the ID box: the box is 143 x 22 pixels; even sizes keep the chroma samples whole.
    static constexpr int kIdWidth = 148;
    static constexpr int kIdHeight = 24;

    YuvStamp() = default;
    ~YuvStamp();
    YuvStamp(const YuvStamp&) = delete;
    YuvStamp& operator=(const YuvStamp&) = delete;

    // The live stamp: date, time and ID. False when the conversion could not be set up.
    bool paint(const media::YuvFrame& frame, const storage::CaptureTime& time, int id);
    // The ID box alone (a re-stamped copy). `frame` must be writable yuv420p.
    bool paintId(AVFrame& frame, int id);

    // The corners a stamp covers on a frame of the size, merged where they meet (for the tests).
    static std::vector<cv::Rect> StampCorners(cv::Size frame);

private:
    // One corner's conversions, kept for the next frame of the same corner size.
    struct Corner {
        int width = 0, height = 0;
        SwsContext* toBgr = nullptr;
        SwsContext* toYuv = nullptr;
        media::AvFramePtr bgr;  // the corner in BGR, stamped
        media::AvFramePtr yuv;  // the stamped corner back in yuv420p
    };
    template <typename Draw>
    bool paintCorner(std::size_t index, std::uint8_t* const planes[], const int strides[], cv::Rect rect,
                     const Draw& draw);

    std::vector<Corner> m_corners;
};

}  // namespace capture
