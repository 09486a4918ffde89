#pragma once

// Pictures the tests draw in BGR as the yuv420p frames the live path carries.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "media/yuv_frame.h"

namespace capture_test {

// A picture (8-bit grey, BGR or BGRA) as the yuv420p frame a camera delivers, converted as the program
// converts BGR pictures. The rows are copied into a padded buffer first, so the conversion reads nothing
// past it.
inline bool ToYuv(const cv::Mat& picture, media::YuvFrame& frame) {
    if (picture.empty() || picture.depth() != CV_8U) return false;
    cv::Mat bgr;
    if (picture.channels() == 1)
        cv::cvtColor(picture, bgr, cv::COLOR_GRAY2BGR);
    else if (picture.channels() == 4)
        cv::cvtColor(picture, bgr, cv::COLOR_BGRA2BGR);
    else
        bgr = picture;
    const int step = (bgr.cols * 3 + 63) / 64 * 64;
    cv::Mat padded(bgr.rows + 1, step, CV_8UC1);
    cv::Mat rows(bgr.size(), CV_8UC3, padded.data, static_cast<std::size_t>(step));
    bgr.copyTo(rows);
    media::YuvConverter converter;
    return converter.convertBgr(rows, frame);
}

inline media::YuvFrame ToYuv(const cv::Mat& picture) {
    media::YuvFrame frame;
    ToYuv(picture, frame);
    return frame;
}

}  // namespace capture_test
