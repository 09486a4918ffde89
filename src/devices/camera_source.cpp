#include "devices/camera_source.h"

#include <mutex>
#include <set>

#include "devices/v4l2_formats.h"

namespace devices {

namespace {

// The short-rate message is told once per camera, size and rate in a run: every examination opens the
// camera again, and the examiner needs to hear it only the first time.
bool FirstTelling(const std::string& key) {
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard lock(mutex);
    return told.insert(key).second;
}

}  // namespace

CameraSource::CameraSource(const std::string& node, int width, int height, int fps)
    : CameraSource(node, width, height, fps, std::make_unique<cv::VideoCapture>(), ReadCameraFormats) {}

CameraSource::CameraSource(const std::string& node, int width, int height, int fps,
                           std::unique_ptr<cv::VideoCapture> capture, const CameraFormatReader& readFormats)
    : m_capture(std::move(capture)) {
    const FormatChoice choice = readFormats
                                    ? ChooseCameraFormat(readFormats(node, width, height), width, height, fps)
                                    : FormatChoice{};
    if (!m_capture->open(node, cv::CAP_V4L2)) return;
    m_capture->set(cv::CAP_PROP_BUFFERSIZE, 1);
    // The format first: the size and rate that follow are negotiated within it.
    if (choice.chosen) m_capture->set(cv::CAP_PROP_FOURCC, static_cast<double>(choice.fourcc));
    m_capture->set(cv::CAP_PROP_FRAME_WIDTH, width);
    m_capture->set(cv::CAP_PROP_FRAME_HEIGHT, height);
    const double rate = choice.chosen ? choice.rate : fps;
    if (rate > 0) m_capture->set(cv::CAP_PROP_FPS, rate);
    if (choice.rateShort) {
        std::string text = RateShortText(width, height, choice.rate, fps);
        if (FirstTelling(node + '\n' + text)) m_notice = std::move(text);
    }
}

bool CameraSource::isOpened() const {
    return m_capture->isOpened();
}

bool CameraSource::read(cv::Mat& frame) {
    return m_capture->isOpened() && m_capture->read(frame) && !frame.empty();
}

void CameraSource::release() {
    m_capture->release();
}

cv::Size CameraSource::size() const {
    return {static_cast<int>(m_capture->get(cv::CAP_PROP_FRAME_WIDTH)),
            static_cast<int>(m_capture->get(cv::CAP_PROP_FRAME_HEIGHT))};
}

double CameraSource::fps() const {
    return m_capture->get(cv::CAP_PROP_FPS);
}

}  // namespace devices
