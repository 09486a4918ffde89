#include "playback/playback_deinterlace.h"

#include <algorithm>
#include <cstdint>

namespace playback {

namespace {

// Row y + 1 becomes the mean of rows y and y + 2 for columns [x0, x1).
void MeanRow(cv::Mat& frame, int y, int x0, int x1) {
    if (y < 0 || y + 2 >= frame.rows) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, frame.cols);
    if (x0 >= x1) return;
    const std::uint8_t* above = frame.ptr<std::uint8_t>(y) + 3 * x0;
    const std::uint8_t* below = frame.ptr<std::uint8_t>(y + 2) + 3 * x0;
    std::uint8_t* out = frame.ptr<std::uint8_t>(y + 1) + 3 * x0;
    const int bytes = 3 * (x1 - x0);
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>((above[i] + below[i]) >> 1);
}

}  // namespace

bool PlaybackDeinterlace(cv::Mat& frame) {
    if (frame.empty() || frame.type() != CV_8UC3) return false;
    const int h = frame.rows;
    const int w = frame.cols;

    // Middle band, full width.
    for (int y = 20; y < h - 20; y += 2) MeanRow(frame, y, 0, w);
    // Top band: between the ID box and the date box.
    for (int y = 0; y <= 16; y += 2) MeanRow(frame, y, 142, w - 147);
    // Bottom band: left of the time box.
    for (int y = h - 20; y < h - 2; y += 2) MeanRow(frame, y, 0, w - 100);
    return true;
}

}  // namespace playback
