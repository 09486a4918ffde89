#include "devices/camera_source.h"

namespace devices {

CameraSource::CameraSource(const std::string& node, int width, int height, int fps) {
    if (!m_capture.open(node, cv::CAP_V4L2)) return;
    m_capture.set(cv::CAP_PROP_BUFFERSIZE, 1);
    m_capture.set(cv::CAP_PROP_FRAME_WIDTH, width);
    m_capture.set(cv::CAP_PROP_FRAME_HEIGHT, height);
    if (fps > 0) m_capture.set(cv::CAP_PROP_FPS, fps);
}

bool CameraSource::isOpened() const {
    return m_capture.isOpened();
}

bool CameraSource::read(cv::Mat& frame) {
    return m_capture.isOpened() && m_capture.read(frame) && !frame.empty();
}

void CameraSource::release() {
    m_capture.release();
}

cv::Size CameraSource::size() const {
    return {static_cast<int>(m_capture.get(cv::CAP_PROP_FRAME_WIDTH)),
            static_cast<int>(m_capture.get(cv::CAP_PROP_FRAME_HEIGHT))};
}

double CameraSource::fps() const {
    return m_capture.get(cv::CAP_PROP_FPS);
}

}  // namespace devices
