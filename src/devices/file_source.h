#pragma once

#include <string>

#include <opencv2/videoio.hpp>

#include "devices/frame_pacer.h"
#include "devices/frame_source.h"

namespace devices {

// A video file standing in for the camera, played in a loop at its own frame rate. Opening decodes the
// first frame, so a file that cannot be decoded counts as a camera that cannot be opened.
class FileSource : public FrameSource {
public:
    explicit FileSource(const std::string& path);

    bool isOpened() const override;
    bool read(cv::Mat& frame) override;
    void release() override;
    cv::Size size() const override;
    double fps() const override;

private:
    cv::VideoCapture m_capture;
    cv::Mat m_first;  // decoded while opening, handed out by the first read
    double m_fps = 30.0;
    FramePacer m_pacer{30.0};
};

}  // namespace devices
