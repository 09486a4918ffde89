#include "capture/recording_writer.h"

#include <utility>

#include "capture/recording_room.h"

namespace capture {

RecordingWriter::~RecordingWriter() {
    close();
}

bool RecordingWriter::open(const std::string& path, double fps, cv::Size size) {
    close();
    auto writer = std::make_unique<media::AvClipWriter>();
    if (!writer->open(path, media::ClipFormat::kWmv2Asf, fps, size.width, size.height)) return false;
    m_writer = std::move(writer);
    m_path = path;
    m_closing = false;
    m_head = m_count = 0;
    m_framesWritten = 0;
    m_failed = false;
    m_thread = std::thread(&RecordingWriter::run, this);
    return true;
}

void RecordingWriter::write(const media::YuvFrame& frame, int times) {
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
    if (!m_writer->finish()) m_failed = true;
    m_writer.reset();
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
        // The frame's own planes, cut to the even size the file has; the encoder holds a reference to them
        // for as long as it needs them.
        const int width = m_writer->width(), height = m_writer->height();
        const bool fits = (entry.frame.width() & ~1) == width && (entry.frame.height() & ~1) == height;
        media::AvFramePtr picture = fits ? entry.frame.avFrame(width, height) : media::AvFramePtr();
        for (int i = 0; i < entry.times; ++i) {
            if (m_beforeEncode) m_beforeEncode(entry.frame);
            if (!picture) continue;
            if (!m_writer->write(picture.get())) m_failed = true;
            ++m_framesWritten;
        }
        picture.reset();
        entry.frame.release();  // the buffer goes back to whoever reuses it once the encoder is done with it
        checkFile(false);
    }
}

}  // namespace capture
