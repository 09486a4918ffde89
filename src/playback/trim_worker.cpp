#include "playback/trim_worker.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <cerrno>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "capture/capture_stamp.h"
#include "capture/recording_room.h"
#include "playback/frame_reader_thread.h"
#include "storage/capture_fps.h"
#include "storage/partial_name.h"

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

// Moves the finished file to its name unless something of that name exists: a capture is never replaced.
// Returns 0 or the errno of the failure (EEXIST when the name is taken).
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: a hard link fails on an existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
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
    cv::VideoCapture capture;
    try {
        capture.open(job.source, cv::CAP_ANY);
    } catch (const cv::Exception&) {
        return TrimOutcome::kSourceUnreadable;
    }
    if (!capture.isOpened()) return TrimOutcome::kSourceUnreadable;
    int sourceFrames = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_COUNT));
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
        if (first > 0) capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(first));
    }

    cv::Mat frame;
    try {
        if (!capture.read(frame)) frame.release();
    } catch (const cv::Exception&) {
        frame.release();
    }
    if (frame.empty())
        return job.restamp() || first == 0 ? TrimOutcome::kSourceUnreadable : TrimOutcome::kShort;

    // The re-stamp is a copy of the recording with another ID: it keeps the recording's own rate and size.
    double fps = storage::CaptureFps(job.fps);
    cv::Size size = job.size;
    if (job.restamp()) {
        fps = capture.get(cv::CAP_PROP_FPS);
        if (!(fps > 0)) fps = 30.0;
        size = frame.size();
    } else if (size.width <= 0 || size.height <= 0) {
        size = frame.size();
    }

    const std::string partial = storage::PartialPathFor(job.target, ".asf");
    cv::VideoWriter writer;
    try {
        writer.open(partial, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('W', 'M', 'V', '2'), fps, size, true);
    } catch (const cv::Exception&) {
    }
    if (!writer.isOpened()) {
        ::unlink(partial.c_str());
        return TrimOutcome::kTargetUnwritable;
    }

    const bool restamp = job.restamp();
    const int id = job.id;
    const auto prepare = [size, restamp, id](cv::Mat& f) {
        // A frame of another size than the clip's (a recording made after a change of the capture size)
        // is scaled to it: the writer would drop it silently.
        if (f.size() != size) {
            cv::Mat scaled;
            cv::resize(f, scaled, size, 0, 0, cv::INTER_AREA);
            f = scaled;
        }
        if (restamp) capture::CaptureIdStamp(f, id);
    };

    prepare(frame);
    if (job.beforeEncode) job.beforeEncode(0);
    writer.write(frame);
    long long written = 1;
    m_framesWritten = 1;
    bool healthy = true;
    bool reachedEnd = count >= 0 && written >= count;
    {
        FrameReaderThread reader(capture, count < 0 ? -1 : count - 1, prepare);
        if (!reachedEnd) reader.start();
        while (!reachedEnd && !m_worker.stopRequested()) {
            if (!reader.take(frame)) {
                // The end of the file: the re-stamp is done, a range is short unless it got every frame.
                reachedEnd = count < 0 || written >= count;
                break;
            }
            if (job.beforeEncode) job.beforeEncode(static_cast<int>(written));
            writer.write(frame);
            reader.recycle(std::move(frame));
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
    }
    writer.release();
    capture.release();

    TrimOutcome outcome = TrimOutcome::kCompleted;
    if (m_worker.stopRequested())
        outcome = TrimOutcome::kCancelled;
    else if (!healthy || !capture::RecordingFileComplete(capture::InspectRecordingFile(partial)))
        outcome = TrimOutcome::kTargetUnwritable;
    else if (!reachedEnd)
        outcome = TrimOutcome::kShort;

    if (outcome == TrimOutcome::kCompleted) {
        SyncFile(partial);
        const int error = RenameWithoutReplacing(partial, job.target);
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
