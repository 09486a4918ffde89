#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/videoio.hpp>

#include "devices/camera_format.h"
#include "devices/frame_source.h"

namespace devices {

// Lists a node's formats at the wanted size (ReadCameraFormats, or a stand-in in tests).
using CameraFormatReader =
    std::function<std::vector<CameraFormat>(const std::string& node, int width, int height)>;

// A V4L2 camera opened through OpenCV's V4L2 back end. Before the size and rate are asked for, the pixel
// format that delivers them is set (ChooseCameraFormat): the back end on its own takes raw YUYV, which
// most USB cameras give at full HD at only a few frames per second. Its buffer is one frame deep so the
// live picture is always the newest one.
class CameraSource : public FrameSource {
public:
    CameraSource(const std::string& node, int width, int height, int fps);
    // With the capture object and the format reader given (tests put stand-ins here).
    CameraSource(const std::string& node, int width, int height, int fps,
                 std::unique_ptr<cv::VideoCapture> capture, const CameraFormatReader& readFormats);

    bool isOpened() const override;
    bool read(cv::Mat& frame) override;
    void release() override;
    cv::Size size() const override;
    double fps() const override;
    std::string notice() const override { return m_notice; }

private:
    std::unique_ptr<cv::VideoCapture> m_capture;
    std::string m_notice;
};

}  // namespace devices
