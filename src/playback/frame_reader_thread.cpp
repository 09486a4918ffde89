#include "playback/frame_reader_thread.h"

#include "playback/player_decoder.h"

namespace playback {

FrameReaderThread::FrameReaderThread(cv::VideoCapture& capture, long long maxFrames, Prepare prepare)
    : m_capture(capture), m_maxFrames(maxFrames), m_prepare(std::move(prepare)) {}

FrameReaderThread::~FrameReaderThread() {
    stop();
}

void FrameReaderThread::start() {
    if (m_thread.joinable()) return;
    m_thread = std::thread(&FrameReaderThread::run, this);
}

void FrameReaderThread::run() {
    for (long long read = 0;; ++read) {
        if (m_maxFrames >= 0 && read >= m_maxFrames) {
            std::lock_guard lock(m_mutex);
            m_reachedLimit = true;
            break;
        }
        cv::Mat frame;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || m_queue.size() < kDepth; });
            if (m_stop) break;
            if (!m_spare.empty()) {
                frame = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        bool ok = false;
        try {
            ok = m_capture.read(frame) && !frame.empty();
        } catch (const cv::Exception&) {
            ok = false;
        }
        if (!ok) break;
        if (m_prepare) m_prepare(frame);
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(frame));
        }
        m_changed.notify_all();
    }
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

bool FrameReaderThread::take(cv::Mat& frame) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_queue.empty() || m_ended || m_stop; });
    if (m_queue.empty() || m_stop) return false;
    frame = std::move(m_queue.front());
    m_queue.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void FrameReaderThread::recycle(cv::Mat frame) {
    // Only a buffer nobody else holds may be decoded into again.
    if (frame.empty() || !FrameUnshared(frame)) return;
    std::lock_guard lock(m_mutex);
    if (m_spare.size() < kDepth) m_spare.push_back(std::move(frame));
}

bool FrameReaderThread::reachedLimit() const {
    std::lock_guard lock(m_mutex);
    return m_reachedLimit;
}

void FrameReaderThread::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_mutex);
    m_queue.clear();
}

}  // namespace playback
