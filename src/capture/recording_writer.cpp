#include "capture/recording_writer.h"

#include "capture/recording_room.h"

namespace capture {

RecordingWriter::~RecordingWriter() {
    close();
}

bool RecordingWriter::open(const std::string& path, double fps, cv::Size size) {
    close();
    try {
        m_writer.open(path, cv::VideoWriter::fourcc('W', 'M', 'V', '2'), fps, size, true);
    } catch (const cv::Exception&) {
        return false;
    }
    if (!m_writer.isOpened()) return false;
    m_path = path;
    m_closing = false;
    m_framesWritten = 0;
    m_failed = false;
    m_thread = std::thread(&RecordingWriter::run, this);
    return true;
}

void RecordingWriter::write(const cv::Mat& frame, int times) {
    if (times <= 0 || !m_thread.joinable()) return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.size() < kQueueDepth; });
    m_queue.push_back(Entry{frame, times});
    m_changed.notify_all();
}

void RecordingWriter::close() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    m_thread.join();
    m_writer.release();
    checkFile(true);
}

void RecordingWriter::checkFile(bool closed) {
    if (m_failed.load()) return;
    const RecordingFileState state = InspectRecordingFile(m_path);
    if (closed ? !RecordingFileComplete(state) : !RecordingFileHealthy(state)) m_failed = true;
}

void RecordingWriter::run() {
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_closing; });
            if (m_queue.empty()) return;  // closing and everything written
            entry = std::move(m_queue.front());
            m_queue.pop_front();
        }
        m_changed.notify_all();  // room for the loop again
        for (int i = 0; i < entry.times; ++i) {
            if (m_beforeEncode) m_beforeEncode(entry.frame);
            m_writer.write(entry.frame);
            ++m_framesWritten;
        }
        checkFile(false);
    }
}

}  // namespace capture
