#pragma once

// Frames compared pixel for pixel.

#include <opencv2/core.hpp>

namespace capture_test {

// The same size, type and every pixel the same.
inline bool SamePixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace capture_test
