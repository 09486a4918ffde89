#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "devices/camera_format.h"
#include "devices/camera_pictures.h"
#include "devices/frame_source.h"

extern "C" {
struct AVFormatContext;
struct AVPacket;
}

namespace devices {

// Lists a node's formats at the wanted size (ReadCameraFormats, or a stand-in in tests).
using CameraFormatReader =
    std::function<std::vector<CameraFormat>(const std::string& node, int width, int height)>;

// What the examiner hears about a camera that cannot keep the configured rate (RateShortText), once per
// camera, size and rate in a run: every examination opens the camera again, and the examiner needs to
// hear it only the first time. Empty when the choice keeps the rate or it was told already.
std::string RateShortNotice(const std::string& node, const FormatChoice& choice, int width, int height,
                            int fps);

// Whether libavdevice's video4linux2 input could be loaded (it is loaded when the first camera opens).
bool CameraInputAvailable();

// A V4L2 camera opened through libavdevice's video4linux2 input. The pixel format that delivers the size
// and rate is asked for with them (ChooseCameraFormat, CameraInputOptionsFor): on its own the input takes
// the first raw layout, which most USB cameras give at full HD at only a few frames per second. The
// device is read without blocking and every read takes the newest frame the camera has delivered, so the
// live picture never lags behind however many buffers the driver keeps.
class CameraSource : public FrameSource {
public:
    CameraSource(const std::string& node, int width, int height, int fps);
    // With the format reader given (tests put stand-ins here).
    CameraSource(const std::string& node, int width, int height, int fps, const CameraFormatReader& readFormats);
    ~CameraSource() override;
    CameraSource(const CameraSource&) = delete;
    CameraSource& operator=(const CameraSource&) = delete;

    bool isOpened() const override;
    // Waits at most two frame times for a frame; the first read waits for the camera to start.
    bool read(media::YuvFrame& frame) override;
    void release() override;
    cv::Size size() const override { return m_size; }
    double fps() const override { return m_fps; }
    std::string notice() const override { return m_notice; }

private:
    AVFormatContext* m_input = nullptr;
    AVPacket* m_packet = nullptr;
    AVPacket* m_newest = nullptr;
    CameraPictures m_pictures;
    cv::Size m_size;
    double m_fps = 0.0;
    std::chrono::steady_clock::duration m_frameWait{};
    bool m_started = false;  // a frame came since opening
    std::string m_notice;
};

}  // namespace devices
