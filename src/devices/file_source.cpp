#include "devices/file_source.h"

namespace devices {

FileSource::FileSource(const std::string& path) {
    if (!m_capture.open(path, cv::CAP_ANY)) return;
    if (!m_capture.read(m_first) || m_first.empty()) {
        m_capture.release();
        return;
    }
    const double fileFps = m_capture.get(cv::CAP_PROP_FPS);
    // Containers without a usable rate report 0 or absurd values; play those at the usual 30.
    if (fileFps >= 1.0 && fileFps <= 240.0) m_fps = fileFps;
    m_pacer = FramePacer(m_fps);
}

bool FileSource::isOpened() const {
    return m_capture.isOpened();
}

bool FileSource::read(cv::Mat& frame) {
    if (!m_capture.isOpened()) return false;
    m_pacer.wait();
    if (!m_first.empty()) {
        frame = m_first;
        m_first = cv::Mat();
        return true;
    }
    if (m_capture.read(frame) && !frame.empty()) return true;
    // End of the file (or a broken frame at its end): start again from the first frame.
    m_capture.set(cv::CAP_PROP_POS_FRAMES, 0);
    return m_capture.read(frame) && !frame.empty();
}

void FileSource::release() {
    m_capture.release();
}

cv::Size FileSource::size() const {
    return {static_cast<int>(m_capture.get(cv::CAP_PROP_FRAME_WIDTH)),
            static_cast<int>(m_capture.get(cv::CAP_PROP_FRAME_HEIGHT))};
}

double FileSource::fps() const {
    return m_fps;
}

}  // namespace devices
