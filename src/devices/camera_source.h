#pragma once

#include <string>

#include <opencv2/videoio.hpp>

#include "devices/frame_source.h"

namespace devices {

// A V4L2 camera opened through OpenCV's V4L2 back end, asked for the capture size and rate. Its
// buffer is one frame deep so the live picture is always the newest one.
class CameraSource : public FrameSource {
public:
    CameraSource(const std::string& node, int width, int height, int fps);

    bool isOpened() const override;
    bool read(cv::Mat& frame) override;
    void release() override;
    cv::Size size() const override;
    double fps() const override;

private:
    cv::VideoCapture m_capture;
};

}  // namespace devices
