#include "playback/mp4_export.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

#include <opencv2/imgproc.hpp>

#include "capture/recording_room.h"
#include "playback/export_progress_rule.h"
#include "playback/frame_reader_thread.h"
#include "storage/partial_name.h"

namespace playback {

Mp4Export::Mp4Export() : m_worker(m_run, m_alive) {}

Mp4Export::~Mp4Export() {
    m_worker.requestStop();
    m_worker.join();
    if (m_writer.isOpened()) {
        m_writer.release();
        ::unlink(m_partial.c_str());
    }
}

bool Mp4Export::open(const std::string& source, const std::string& target) {
    try {
        m_capture.open(source, cv::CAP_ANY);
        if (!m_capture.isOpened()) return false;
        m_fps = m_capture.get(cv::CAP_PROP_FPS);
        if (!(m_fps > 0)) m_fps = 30.0;
        m_frameCount = std::max(0, static_cast<int>(m_capture.get(cv::CAP_PROP_FRAME_COUNT)));
        if (!m_capture.read(m_first) || m_first.empty()) return false;
    } catch (const cv::Exception&) {
        return false;
    }
    m_target = target;
    m_partial = storage::PartialPathFor(target, ".mp4");
    try {
        m_writer.open(m_partial, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('m', 'p', '4', 'v'), m_fps,
                      m_first.size(), true);
    } catch (const cv::Exception&) {
    }
    if (!m_writer.isOpened()) {
        ::unlink(m_partial.c_str());
        return false;
    }
    return true;
}

bool Mp4Export::start(std::function<void(int)> progress, std::function<void()> ended) {
    if (!m_writer.isOpened()) return false;
    m_succeeded = false;
    return m_worker.start([this, progress = std::move(progress), ended = std::move(ended)] {
        m_succeeded = run(progress);
        m_worker.finished();
        if (ended) ended();
    });
}

void Mp4Export::join() {
    m_worker.join();
}

bool Mp4Export::run(const std::function<void(int)>& progress) {
    const cv::Size size = m_first.size();
    const auto scale = [size](cv::Mat& f) {
        // The writer takes frames of its own size only; another size would be dropped without a word.
        if (f.size() != size) {
            cv::Mat scaled;
            cv::resize(f, scaled, size, 0, 0, cv::INTER_AREA);
            f = scaled;
        }
    };
    FrameReaderThread reader(m_capture, -1, scale);
    reader.start();
    cv::Mat frame = m_first;
    m_first.release();
    long long written = 0;
    int shown = 0;
    bool healthy = true;
    bool stopped = false;
    for (;;) {
        m_writer.write(frame);
        ++written;
        m_written = written;
        const int percent = ExportProgressAfter(written, m_frameCount, shown);
        if (percent >= 0) {
            shown = percent;
            if (progress) progress(percent);
        }
        if (written % 30 == 0 && !capture::RecordingFileHealthy(capture::InspectRecordingFile(m_partial))) {
            healthy = false;
            break;
        }
        if (m_worker.stopRequested()) {
            stopped = true;
            break;
        }
        reader.recycle(std::move(frame));
        if (!reader.take(frame)) break;
    }
    reader.stop();
    m_writer.release();
    m_capture.release();
    bool ok = healthy && !stopped && capture::RecordingFileComplete(capture::InspectRecordingFile(m_partial));
    if (ok) {
        const int fd = ::open(m_partial.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        ok = std::rename(m_partial.c_str(), m_target.c_str()) == 0;
    }
    if (!ok) ::unlink(m_partial.c_str());
    if (ok && progress && shown != 100) progress(100);
    return ok;
}

}  // namespace playback
