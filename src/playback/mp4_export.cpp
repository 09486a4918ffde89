/*
 * Copies a recording into a new MP4 under a partial name and gives it the target name only once it
 * is complete. open reads the first frame, because its size sets the writer's, and run then writes
 * that frame before taking the rest from a reader thread. Failure, a stop and the normal end share
 * one path down: reader, writer, source, then rename or unlink.
 */
#include "playback/mp4_export.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

#include <algorithm>

#include "capture/recording_room.h"
#include "media/av_clip_reader.h"
#include "media/av_clip_writer.h"
#include "playback/copy_frame_prep.h"
#include "playback/export_progress_rule.h"
#include "playback/frame_reader_thread.h"
#include "storage/partial_name.h"

namespace playback {

Mp4Export::Mp4Export() = default;

Mp4Export::~Mp4Export() {
    end();
    // run() releases the writer itself, so one still here was opened but never run, and its
    // partial file has to go.
    if (m_writer) {
        m_writer.reset();
        ::unlink(m_partial.c_str());
    }
}

bool Mp4Export::open(const std::string& source, const std::string& target, media::ClipFormat format) {
    m_capture = std::make_unique<media::AvClipReader>();
    m_first = media::NewAvFrame();
    if (!m_first || !m_capture->open(source)) return false;
    m_fps = m_capture->fps();
    // Written this way round, the test also catches a rate that is not a number.
    if (!(m_fps > 0)) m_fps = 30.0;
    m_frameCount = std::max(0, m_capture->frameCount());
    if (!m_capture->read(m_first.get())) return false;
    m_target = target;
    m_partial = storage::PartialPathFor(target, ".mp4");
    m_writer = std::make_unique<media::AvClipWriter>();
    if (!m_writer->open(m_partial, format, m_fps, m_first->width, m_first->height)) {
        m_writer.reset();
        ::unlink(m_partial.c_str());
        return false;
    }
    return true;
}

bool Mp4Export::start() {
    // The writer is gone after a run, so another start needs another open().
    if (!m_writer || active()) return false;
    m_succeeded = false;
    return launch([this] { m_succeeded = run(); });
}

bool Mp4Export::run() {
    // The writer takes frames of its own size only: a frame of another size is scaled to it.
    CopyFramePrep prep(m_writer->width(), m_writer->height());
    FrameReaderThread reader(*m_capture, -1, [&prep](media::AvFramePtr& f, media::AvFramePtr& s) { return prep.apply(f, s); });
    media::AvFramePtr frame = std::move(m_first);
    media::AvFramePtr spare;
    // The first frame is prepared here before the reader starts, so `prep` is never used by two
    // threads at once.
    bool healthy = prep.apply(frame, spare);
    reader.recycle(std::move(spare));
    if (healthy) reader.start();
    long long written = 0;
    int shown = 0;
    bool stopped = false;
    while (healthy) {
        if (!m_writer->write(frame.get())) {
            healthy = false;
            break;
        }
        ++written;
        m_written = written;
        const int percent = ExportProgressAfter(written, m_frameCount, shown);
        if (percent >= 0) {
            shown = percent;
            report(percent, 100);
        }
        if (written % 30 == 0 && !capture::RecordingFileHealthy(capture::InspectRecordingFile(m_partial))) {
            healthy = false;
            break;
        }
        if (stopRequested()) {
            stopped = true;
            break;
        }
        reader.recycle(std::move(frame));
        if (!reader.take(frame)) break;
    }
    // The reader thread uses `prep` and the source, so it has to be joined before the source is
    // closed.
    reader.stop();
    // take() returns false for a failed preparation just as for the end of the clip; only this
    // tells them apart.
    if (reader.failed()) healthy = false;
    if (healthy && !stopped && !m_writer->finish()) healthy = false;
    m_writer.reset();
    m_capture->close();
    bool ok = healthy && !stopped && capture::RecordingFileComplete(capture::InspectRecordingFile(m_partial));
    if (ok) {
        // The data is synced before the rename, so that the target name does not reach the disk
        // ahead of the contents.
        const int fd = ::open(m_partial.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        ok = std::rename(m_partial.c_str(), m_target.c_str()) == 0;
    }
    if (!ok) ::unlink(m_partial.c_str());
    // A source that announces 300 frames but yields 290 stops at 96, so the closing 100 is sent
    // here.
    if (ok && shown != 100) report(100, 100);
    return ok;
}

}  // namespace playback
