#include "capture/recording_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "capture/recording_room.h"

namespace capture {

namespace {

// swscale's vector code reads a little past the end of a row, so past the frame's last row too. A frame
// whose rows are not 32-byte multiples, or whose end lies this close to a page boundary, is converted from
// a padded copy instead (what OpenCV's writer did), so nothing past it is ever read.
constexpr std::size_t kRowAlignment = 32;
constexpr std::uintptr_t kOverRead = 32;
constexpr std::uintptr_t kPageMask = ~static_cast<std::uintptr_t>(4096 - 1);

bool ReadableAsItIs(const unsigned char* data, std::size_t step, int rows) {
    const auto end = reinterpret_cast<std::uintptr_t>(data) + step * static_cast<std::size_t>(rows);
    return step % kRowAlignment == 0 && ((end - kOverRead) & kPageMask) == ((end + kOverRead) & kPageMask);
}

}  // namespace

RecordingWriter::~RecordingWriter() {
    close();
    sws_freeContext(m_convert);
}

bool RecordingWriter::open(const std::string& path, double fps, cv::Size size) {
    close();
    auto writer = std::make_unique<media::AvClipWriter>();
    if (!writer->open(path, media::ClipFormat::kWmv2Asf, fps, size.width, size.height)) return false;
    const int width = writer->width(), height = writer->height();
    // The flags of OpenCV's writer, so the recording's colours are the ones it always had.
    m_convert = sws_getCachedContext(m_convert, width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUV420P,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    m_picture = media::NewAvFrame();
    if (m_convert == nullptr || !m_picture) return false;
    m_picture->format = AV_PIX_FMT_YUV420P;
    m_picture->width = width;
    m_picture->height = height;
    if (av_frame_get_buffer(m_picture.get(), 0) < 0) return false;
    m_writer = std::move(writer);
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
    if (!m_writer->finish()) m_failed = true;
    m_writer.reset();
    m_picture.reset();
    m_padded.release();
    checkFile(true);
}

void RecordingWriter::checkFile(bool closed) {
    if (m_failed.load()) return;
    const RecordingFileState state = InspectRecordingFile(m_path);
    if (closed ? !RecordingFileComplete(state) : !RecordingFileHealthy(state)) m_failed = true;
}

// The frame into m_picture as yuv420p; false for a frame the file cannot take.
bool RecordingWriter::convert(const cv::Mat& frame) {
    const int width = m_writer->width(), height = m_writer->height();
    if (frame.type() != CV_8UC3 || (frame.cols & ~1) != width || (frame.rows & ~1) != height) return false;
    // The encoder lets go of the picture once it has encoded it; should it not, it gets a new buffer.
    if (av_frame_make_writable(m_picture.get()) < 0) return false;
    const unsigned char* data = frame.data;
    std::size_t step = frame.step;
    if (!ReadableAsItIs(data, step, height)) {
        const std::size_t bytes = static_cast<std::size_t>(width) * 3;
        const std::size_t padded = (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
        // One row more than the frame's: what is read past the last row lies within the copy.
        m_padded.create(height + 1, static_cast<int>(padded), CV_8UC1);
        for (int y = 0; y < height; ++y) std::memcpy(m_padded.ptr(y), frame.ptr(y), bytes);
        data = m_padded.data;
        step = m_padded.step;
    }
    const uint8_t* const planes[1] = {data};
    const int strides[1] = {static_cast<int>(step)};
    return sws_scale(m_convert, planes, strides, 0, height, m_picture->data, m_picture->linesize) == height;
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
        const bool taken = convert(entry.frame);
        for (int i = 0; i < entry.times; ++i) {
            if (m_beforeEncode) m_beforeEncode(entry.frame);
            if (!taken) continue;
            if (!m_writer->write(m_picture.get())) m_failed = true;
            ++m_framesWritten;
        }
        entry.frame.release();  // the buffer goes back to whoever reuses it
        checkFile(false);
    }
}

}  // namespace capture
