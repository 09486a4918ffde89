#include "playback/trim_worker.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <cerrno>

#include <memory>
#include <optional>

#include "capture/recording_room.h"
#include "media/av_clip_reader.h"
#include "media/av_clip_writer.h"
#include "media/av_frame_ptr.h"
#include "playback/copy_frame_prep.h"
#include "playback/frame_reader_thread.h"
#include "storage/capture_fps.h"
#include "storage/partial_name.h"
#include "storage/rename_no_replace.h"

namespace playback {

namespace {

// How often the encoder looks at the file and its file system while it writes (see recording_room.h:
// the video writer keeps its write errors to itself).
constexpr int kHealthCheckFrames = 30;

void SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string TrimFailureText(TrimOutcome outcome, const TrimJob& job) {
    switch (outcome) {
        case TrimOutcome::kSourceUnreadable:
            return "Failed to read the video file.\n\n" + job.source;
        case TrimOutcome::kTargetUnwritable:
            return (job.restamp() ? "Failed to save the video with the new ID.\n\n"
                                  : "Failed to save the trimmed video.\n\n") +
                   job.target;
        case TrimOutcome::kShort:
            return "The video ended before the marked range; nothing was saved.\n\n" + job.source;
        case TrimOutcome::kTargetTaken:
            return "A file of that name exists already; nothing was saved.\n\n" + job.target;
        case TrimOutcome::kRunning:
        case TrimOutcome::kCompleted:
        case TrimOutcome::kCancelled:
            break;
    }
    return {};
}

TrimWorker::~TrimWorker() {
    end();
}

bool TrimWorker::start(const TrimJob& job) {
    if (active()) return false;
    join();
    m_framesWritten = 0;
    m_totalFrames = 0;
    m_outcome = TrimOutcome::kRunning;
    return launch([this, job] { m_outcome = run(job); });
}

void TrimWorker::wrote(int frames) {
    m_framesWritten = frames;
    report(frames, m_totalFrames.load());
}

// One run of the worker: open the source and find the range, read its first frame, open the partial
// file, copy frame after frame, then judge the copy and put it in place (or remove it).
class TrimWorker::Copy {
public:
    Copy(TrimWorker& worker, const TrimJob& job) : m_worker(worker), m_job(job) {}

    TrimOutcome run() {
        if (const auto failed = openSource()) return *failed;
        if (const auto failed = readFirstFrame()) return *failed;
        if (const auto failed = openWriter()) return *failed;
        copyFrames();
        return putInPlace(judge());
    }

private:
    // The range as the slider maps pixels to frames (integer divisions, 64 bits against overflow); the
    // re-stamp copies to the end of the file.
    std::optional<TrimOutcome> openSource() {
        if (!m_capture.open(m_job.source)) return TrimOutcome::kSourceUnreadable;
        int sourceFrames = m_capture.frameCount();
        if (sourceFrames <= 0) sourceFrames = m_job.knownFrames;
        if (m_job.restamp()) {
            m_worker.m_totalFrames = sourceFrames > 0 ? sourceFrames : 0;
            return std::nullopt;
        }
        if (m_job.sliderWidth <= 0 || sourceFrames <= 0) return TrimOutcome::kSourceUnreadable;
        m_first = static_cast<long long>(sourceFrames) * m_job.start / m_job.sliderWidth;
        m_count = static_cast<long long>(m_job.end - m_job.start) * sourceFrames / m_job.sliderWidth;
        if (m_count <= 0) return TrimOutcome::kShort;
        m_worker.m_totalFrames = static_cast<int>(m_count);
        return std::nullopt;
    }

    std::optional<TrimOutcome> readFirstFrame() {
        m_frame = media::NewAvFrame();
        const bool positioned = m_frame && (m_first == 0 || m_capture.seekToFrame(m_first));
        if (positioned && m_capture.read(m_frame.get())) return std::nullopt;
        return m_job.restamp() || m_first == 0 ? TrimOutcome::kSourceUnreadable : TrimOutcome::kShort;
    }

    // Both copies are the recording's own pictures at its own pace: its rate and the size of its frames,
    // whatever the settings say now (a camera that gave another size, a rate changed since), so a copy
    // is neither squeezed nor played fast. A container that tells no rate was recorded at the setting's;
    // the re-stamp takes 30 then.
    std::optional<TrimOutcome> openWriter() {
        double fps = m_capture.fps();
        if (!(fps > 0)) fps = m_job.restamp() ? 30.0 : static_cast<double>(storage::CaptureFps(m_job.fps));
        m_partial = storage::PartialPathFor(m_job.target, ".asf");
        m_writer = std::make_unique<media::AvClipWriter>();
        if (m_writer->open(m_partial, media::ClipFormat::kWmv2Asf, fps, m_frame->width, m_frame->height))
            return std::nullopt;
        m_writer.reset();
        ::unlink(m_partial.c_str());
        return TrimOutcome::kTargetUnwritable;
    }

    // A frame of another size than the first (a stream whose size changes on the way) is scaled to the
    // copy's; the re-stamp paints the new ID box on every frame. Decoding runs on the reader's thread.
    void copyFrames() {
        CopyFramePrep prep(m_writer->width(), m_writer->height(),
                           m_job.restamp() ? std::optional<int>(m_job.id) : std::nullopt);
        media::AvFramePtr spare;
        m_healthy = prep.apply(m_frame, spare) && write();
        m_reachedEnd = m_count >= 0 && m_written >= m_count;
        FrameReaderThread reader(m_capture, m_count < 0 ? -1 : m_count - 1,
                                 [&prep](media::AvFramePtr& f, media::AvFramePtr& s) { return prep.apply(f, s); });
        reader.recycle(std::move(spare));
        if (m_healthy && !m_reachedEnd) reader.start();
        while (m_healthy && !m_reachedEnd && !m_worker.stopRequested()) {
            reader.recycle(std::move(m_frame));
            if (!reader.take(m_frame)) {
                // The end of the file: the re-stamp is done, a range is short unless it got every frame.
                m_reachedEnd = m_count < 0 || m_written >= m_count;
                break;
            }
            m_healthy = write() && stillHealthy();
            if (m_count >= 0 && m_written >= m_count) m_reachedEnd = true;
        }
        reader.stop();
        if (reader.failed()) m_healthy = false;
    }

    // Encodes the frame in hand; true when the writer took it.
    bool write() {
        if (m_job.beforeEncode) m_job.beforeEncode(static_cast<int>(m_written));
        if (!m_writer->write(m_frame.get())) return false;
        ++m_written;
        m_worker.wrote(static_cast<int>(m_written));
        return true;
    }

    // Every kHealthCheckFrames frames: whether the file and its file system still take what is written.
    bool stillHealthy() const {
        return m_written % kHealthCheckFrames != 0 ||
               capture::RecordingFileHealthy(capture::InspectRecordingFile(m_partial));
    }

    TrimOutcome judge() {
        if (m_healthy && !m_worker.stopRequested() && !m_writer->finish()) m_healthy = false;
        m_writer.reset();
        m_capture.close();
        if (m_worker.stopRequested()) return TrimOutcome::kCancelled;
        if (!m_healthy || !capture::RecordingFileComplete(capture::InspectRecordingFile(m_partial)))
            return TrimOutcome::kTargetUnwritable;
        if (!m_reachedEnd) return TrimOutcome::kShort;
        return TrimOutcome::kCompleted;
    }

    TrimOutcome putInPlace(TrimOutcome outcome) {
        if (outcome == TrimOutcome::kCompleted) {
            SyncFile(m_partial);
            const int error = storage::RenameNoReplace(m_partial, m_job.target);
            if (error == 0) {
                SyncFolderOf(m_job.target);
                return TrimOutcome::kCompleted;
            }
            outcome = error == EEXIST ? TrimOutcome::kTargetTaken : TrimOutcome::kTargetUnwritable;
        }
        ::unlink(m_partial.c_str());
        return outcome;
    }

    TrimWorker& m_worker;
    const TrimJob& m_job;
    media::AvClipReader m_capture;
    std::unique_ptr<media::AvClipWriter> m_writer;
    media::AvFramePtr m_frame;
    std::string m_partial;
    long long m_first = 0;
    long long m_count = -1;  // -1: to the end of the file
    long long m_written = 0;
    bool m_healthy = false;
    bool m_reachedEnd = false;
};

TrimOutcome TrimWorker::run(const TrimJob& job) {
    return Copy(*this, job).run();
}

}  // namespace playback
