#include "playback/trim_worker.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <cerrno>

#include <memory>
#include <optional>

#include "capture/recording_room.h"
#include "playback/av_clip_reader.h"
#include "playback/av_clip_writer.h"
#include "playback/av_frame_ptr.h"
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

TrimWorker::TrimWorker() : m_worker(m_running, m_alive) {}

TrimWorker::~TrimWorker() {
    cancel();
    join();
}

bool TrimWorker::start(const TrimJob& job) {
    if (m_alive.load()) return false;
    m_worker.join();
    m_framesWritten = 0;
    m_totalFrames = 0;
    m_outcome = TrimOutcome::kRunning;
    return m_worker.start([this, job] {
        const TrimOutcome outcome = run(job);
        m_outcome = outcome;
        m_running = false;
    });
}

void TrimWorker::cancel() {
    m_worker.requestStop();
}

void TrimWorker::join() {
    m_worker.join();
}

TrimOutcome TrimWorker::run(const TrimJob& job) {
    AvClipReader capture;
    if (!capture.open(job.source)) return TrimOutcome::kSourceUnreadable;
    int sourceFrames = capture.frameCount();
    if (sourceFrames <= 0) sourceFrames = job.knownFrames;

    // The range as the slider maps pixels to frames (integer divisions, 64 bits against overflow).
    long long first = 0;
    long long count = -1;  // the re-stamp copies to the end of the file
    if (job.restamp()) {
        m_totalFrames = sourceFrames > 0 ? sourceFrames : 0;
    } else {
        if (job.sliderWidth <= 0 || sourceFrames <= 0) return TrimOutcome::kSourceUnreadable;
        first = static_cast<long long>(sourceFrames) * job.start / job.sliderWidth;
        count = static_cast<long long>(job.end - job.start) * sourceFrames / job.sliderWidth;
        if (count <= 0) return TrimOutcome::kShort;
        m_totalFrames = static_cast<int>(count);
    }

    AvFramePtr frame = NewAvFrame();
    const bool positioned = frame && (first == 0 || capture.seekToFrame(first));
    if (!positioned || !capture.read(frame.get()))
        return job.restamp() || first == 0 ? TrimOutcome::kSourceUnreadable : TrimOutcome::kShort;

    // Both copies are the recording's own pictures at its own pace: its rate and the size of its frames,
    // whatever the settings say now (a camera that gave another size, a rate changed since), so a copy
    // is neither squeezed nor played fast. A container that tells no rate was recorded at the setting's;
    // the re-stamp takes 30 then.
    double fps = capture.fps();
    if (!(fps > 0)) fps = job.restamp() ? 30.0 : static_cast<double>(storage::CaptureFps(job.fps));
    const int width = frame->width;
    const int height = frame->height;

    const std::string partial = storage::PartialPathFor(job.target, ".asf");
    auto writer = std::make_unique<AvClipWriter>();
    if (!writer->open(partial, ClipFormat::kWmv2Asf, fps, width, height)) {
        writer.reset();
        ::unlink(partial.c_str());
        return TrimOutcome::kTargetUnwritable;
    }

    // A frame of another size than the first (a stream whose size changes on the way) is scaled to the
    // copy's; the re-stamp paints the new ID box on every frame.
    CopyFramePrep prep(writer->width(), writer->height(),
                       job.restamp() ? std::optional<int>(job.id) : std::nullopt);
    AvFramePtr spare;
    bool healthy = prep.apply(frame, spare);
    if (healthy && job.beforeEncode) job.beforeEncode(0);
    healthy = healthy && writer->write(frame.get());
    long long written = healthy ? 1 : 0;
    m_framesWritten = static_cast<int>(written);
    bool reachedEnd = count >= 0 && written >= count;
    {
        FrameReaderThread reader(capture, count < 0 ? -1 : count - 1,
                                 [&prep](AvFramePtr& f, AvFramePtr& s) { return prep.apply(f, s); });
        reader.recycle(std::move(spare));
        if (healthy && !reachedEnd) reader.start();
        while (healthy && !reachedEnd && !m_worker.stopRequested()) {
            reader.recycle(std::move(frame));
            if (!reader.take(frame)) {
                // The end of the file: the re-stamp is done, a range is short unless it got every frame.
                reachedEnd = count < 0 || written >= count;
                break;
            }
            if (job.beforeEncode) job.beforeEncode(static_cast<int>(written));
            if (!writer->write(frame.get())) {
                healthy = false;
                break;
            }
            ++written;
            m_framesWritten = static_cast<int>(written);
            if (count >= 0 && written >= count) reachedEnd = true;
            if (written % kHealthCheckFrames == 0 &&
                !capture::RecordingFileHealthy(capture::InspectRecordingFile(partial))) {
                healthy = false;
                break;
            }
        }
        reader.stop();
        if (reader.failed()) healthy = false;
    }
    if (healthy && !m_worker.stopRequested() && !writer->finish()) healthy = false;
    writer.reset();
    capture.close();

    TrimOutcome outcome = TrimOutcome::kCompleted;
    if (m_worker.stopRequested())
        outcome = TrimOutcome::kCancelled;
    else if (!healthy || !capture::RecordingFileComplete(capture::InspectRecordingFile(partial)))
        outcome = TrimOutcome::kTargetUnwritable;
    else if (!reachedEnd)
        outcome = TrimOutcome::kShort;

    if (outcome == TrimOutcome::kCompleted) {
        SyncFile(partial);
        const int error = storage::RenameNoReplace(partial, job.target);
        if (error == 0) {
            SyncFolderOf(job.target);
            return TrimOutcome::kCompleted;
        }
        outcome = error == EEXIST ? TrimOutcome::kTargetTaken : TrimOutcome::kTargetUnwritable;
    }
    ::unlink(partial.c_str());
    return outcome;
}

}  // namespace playback
