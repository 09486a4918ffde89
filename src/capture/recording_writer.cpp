#include "capture/recording_writer.h"

#include <utility>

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
    m_head = m_count = 0;
    m_framesWritten = 0;
    m_failed = false;
    m_thread = std::thread(&RecordingWriter::run, this);
    return true;
}

void RecordingWriter::write(const cv::Mat& frame, int times) {
    if (times <= 0 || !m_thread.joinable()) return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_count < kQueueDepth; });
    Entry& entry = m_queue[(m_head + m_count) % kQueueDepth];
    entry.frame = frame;
    entry.times = times;
    ++m_count;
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
            m_changed.wait(lock, [this] { return m_count > 0 || m_closing; });
            if (m_count == 0) return;  // closing and everything written
            std::swap(entry, m_queue[m_head]);
            m_head = (m_head + 1) % kQueueDepth;
            --m_count;
        }
        m_changed.notify_all();  // room for the loop again
        for (int i = 0; i < entry.times; ++i) {
            if (m_beforeEncode) m_beforeEncode(entry.frame);
            m_writer.write(entry.frame);
            ++m_framesWritten;
        }
        entry.frame.release();  // the buffer goes back to whoever reuses it
        checkFile(false);
    }
}

}  // namespace capture
