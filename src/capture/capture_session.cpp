#include "capture/capture_session.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>


#include "capture/recording_schedule.h"
#include "capture/recording_writer.h"
#include "capture/still_writer.h"
#include "capture/yuv_stamp.h"
#include "storage/capture_fps.h"
#include "storage/capture_names.h"
#include "storage/private_folder.h"
#include "storage/settings.h"

namespace capture {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NanosSince(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

std::int64_t MillisNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

bool ConformFrame(media::YuvFrame& frame, cv::Size size, FramePool& pool, media::YuvScaler& scaler) {
    if (frame.empty()) return false;
    if (frame.size() == size) return true;
    media::YuvFrame scaled = pool.takeYuv(size);
    if (scaled.empty() || !scaler.scale(frame, scaled)) return false;
    frame = scaled;
    return true;
}

std::string CaptureSizeReplacedText(const std::string& setting, cv::Size real) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "The capture size %.40s cannot be used: the camera gives %dx%d.\n\n"
                  "The recording and the stills are %dx%d, and the capture size is now %d,%d.",
                  setting.c_str(), real.width, real.height, real.width, real.height, real.width, real.height);
    return text;
}

std::string CaptureSession::MessageText(CaptureMessage kind, const std::string& detail) {
    switch (kind) {
        case CaptureMessage::kNoCamera:
            return "no camera!!";
        case CaptureMessage::kCameraMissing:
            return "Camera Number: " + detail + " doesn't exist\n\nCamera Number -> 0";
        case CaptureMessage::kFirstFrameMissing:
            return "Failed to read first frame.";
        case CaptureMessage::kWriterFailed:
            return "Failed to open VideoWriter.";
        case CaptureMessage::kStillNotSaved:
            return StillNotSavedText(detail);
        case CaptureMessage::kRecordingFailed:
            return "Failed to write the video file.\n\n" + detail;
        case CaptureMessage::kSourceNotice:
        case CaptureMessage::kCaptureSizeReplaced:
            return detail;
    }
    return {};
}

CaptureSession::CaptureSession(CaptureSessionSetup setup)
    : Worker(*setup.state), m_setup(std::move(setup)) {
    if (!m_setup.openSource) {
        const devices::CameraSourceOption option = m_setup.cameraSource;
        m_setup.openSource = [option](int index, int width, int height, int fps) {
            return devices::OpenFrameSource(option, index, width, height, fps);
        };
    }
}

CaptureSession::~CaptureSession() {
    stop();
    join();
}

void CaptureSession::starting() {
    m_turns = m_writingTurns = m_duplicatingTurns = m_framesScheduled = 0;
    m_framesWritten = m_framesPublished = m_failedReads = m_stillsSaved = 0;
}

CaptureStats CaptureSession::stats() const {
    return {m_turns,           m_writingTurns,    m_duplicatingTurns, m_framesScheduled,
            m_framesWritten,   m_framesPublished, m_failedReads,      m_stillsSaved};
}

void CaptureSession::message(CaptureMessage kind, const std::string& detail) {
    if (m_setup.callbacks.showMessage) m_setup.callbacks.showMessage(kind, MessageText(kind, detail));
}

void CaptureSession::stillFiled(const std::string& path, int id, bool written) {
    if (!written) {
        // A still that is not on disk is not filed: the list must never show a capture that is not there.
        message(CaptureMessage::kStillNotSaved, path);
        return;
    }
    if (m_setup.callbacks.appendCapture) m_setup.callbacks.appendCapture(path, id);
    if (m_setup.callbacks.listDirty) m_setup.callbacks.listDirty();
    // Counted once filed, so whoever waits on the count finds the still listed.
    ++m_stillsSaved;
}

// What the loop carries from one turn to the next. Members end in reverse order: the pooled buffers first,
// the camera last.
struct CaptureSession::LoopState {
    explicit LoopState(StillWriter::Filed filed) : stills(std::move(filed)) {}

    // What the examiner is told once CaptureThread is cleared, when the loop ends before its first turn.
    std::optional<CaptureMessage> failure;
    std::string failureDetail;
    bool limitReached = false;  // the recording reached its length limit

    std::string saveFolder;
    std::unique_ptr<devices::FrameSource> source;
    media::YuvFrame frame;  // this turn's, stamped once shown
    media::YuvScaler scaler;  // frames of another size than the first
    YuvStamp stamp;
    cv::Size size;  // the first frame's, which every frame after it is brought to
    Clock::time_point firstFrameAt;
    int fps = 0;  // the recording's
    std::string recordingFile;
    RecordingWriter recording;
    StillWriter stills;
    // The recording's schedule.
    Clock::time_point t0;
    std::optional<std::int64_t> lastStillMillis;  // none yet in this run of the loop
    std::int64_t written = 0;
    double phaseShift = 0.0;  // frames; see AdjustPhaseShift
    media::YuvFrame lastGood;
    std::int64_t millisAtStart = 0;
    bool recordingFailureTold = false;
    // Frames are read into reused buffers; see FramePool.
    FramePool pool;
};

void CaptureSession::CaptureLoop() {
    CaptureState& state = *m_setup.state;
    LoopState loop([this](const std::string& path, int id, bool written) { stillFiled(path, id, written); });
    nameRecording(loop);
    if (!openFrameSource(loop) || !readFirstFrame(loop)) return endLoop(loop);
    adoptFrameSize(loop.size);
    if (!openRecording(loop)) return endLoop(loop);
    startRecording(loop);

    // One turn per camera frame until the examination ends.
    while (state.Capturing.load()) {
        ++m_turns;
        const bool good = readTurnFrame(loop);
        const storage::CaptureTime now = storage::LocalCaptureTime(std::chrono::system_clock::now());
        const int id = state.CurrentId.load();
        stampAndShow(loop, now, id);
        takeRequestedStill(loop, now, id);
        writeOrWait(loop, good);
        endTurn(loop, good);
    }
    closeRecording(loop);
    endLoop(loop);
}

// Whatever way the loop ends, this runs last: the recording is closed and every still written before
// anyone is told that no capture thread exists.
void CaptureSession::endLoop(const LoopState& loop) {
    const CaptureCallbacks& callbacks = m_setup.callbacks;
    m_worker.finished();  // CaptureThread
    if (loop.failure) message(*loop.failure, loop.failureDetail);
    if (loop.limitReached && callbacks.recordingLimitReached) callbacks.recordingLimitReached();
    if (callbacks.ended) callbacks.ended();
}

// The recording is named after the moment the loop starts.
void CaptureSession::nameRecording(LoopState& loop) {
    CaptureState& state = *m_setup.state;
    loop.saveFolder =
        m_setup.saveFolder.empty() ? m_setup.settings->Get(storage::kSaveFolder) : m_setup.saveFolder;
    const storage::CaptureTime startTime = storage::LocalCaptureTime(std::chrono::system_clock::now());
    state.setRecordingFile(storage::RecordingPath(loop.saveFolder, state.CurrentId.load(), startTime));
}

// The camera; a camera number that does not answer falls back to camera 0 for the next start.
bool CaptureSession::openFrameSource(LoopState& loop) {
    storage::Settings& settings = *m_setup.settings;
    const std::string cameraNumber = settings.Get(storage::kCameraNumber);
    loop.source = m_setup.openSource(settings.SettingInt(storage::kCameraNumber),
                                     settings.SettingInt(storage::kCaptureSize), settings.CaptureSizeHeight(),
                                     storage::CaptureFps(settings.SettingInt(storage::kCaptureFps)));
    if (!loop.source || !loop.source->isOpened()) {
        if (!cameraNumber.empty() && cameraNumber[0] == '0') {
            loop.failure = CaptureMessage::kNoCamera;
            return false;
        }
        settings.Set(storage::kCameraNumber, "0");
        loop.failure = CaptureMessage::kCameraMissing;
        loop.failureDetail = cameraNumber;
        return false;
    }
    if (const std::string notice = loop.source->notice(); !notice.empty())
        message(CaptureMessage::kSourceNotice, notice);
    return true;
}

// The first frame fixes the size of everything that follows.
bool CaptureSession::readFirstFrame(LoopState& loop) {
    media::YuvFrame& frame = loop.frame;
    if (!loop.source->read(frame) || frame.empty()) {
        loop.source->release();
        loop.failure = CaptureMessage::kFirstFrameMissing;
        return false;
    }
    loop.size = frame.size();
    loop.firstFrameAt = Clock::now();
    return true;
}

// Everything is recorded at the size the frames really have; the setting takes it, so the picture area
// follows the camera's real aspect and the next examination asks for a size the camera gives. The
// examiner hears once that the setting could not be used: the next start finds them equal.
void CaptureSession::adoptFrameSize(cv::Size size) {
    storage::Settings& settings = *m_setup.settings;
    if (size.width != settings.SettingInt(storage::kCaptureSize) ||
        size.height != settings.CaptureSizeHeight()) {
        const std::string configured = settings.Get(storage::kCaptureSize);
        char text[64];
        std::snprintf(text, sizeof text, "%d,%d", size.width, size.height);
        settings.Set(storage::kCaptureSize, text);
        if (m_setup.callbacks.requestLayout) m_setup.callbacks.requestLayout();
        message(CaptureMessage::kCaptureSizeReplaced, CaptureSizeReplacedText(configured, size));
    }
}

// The recording. Its year folder is created when missing (an examination past New Year).
bool CaptureSession::openRecording(LoopState& loop) {
    loop.fps = storage::CaptureFps(m_setup.settings->SettingInt(storage::kCaptureFps));
    loop.recordingFile = m_setup.state->recordingFile();
    storage::CreateCaptureFolder(std::filesystem::path(loop.recordingFile).parent_path().string());
    if (!loop.recording.open(loop.recordingFile, static_cast<double>(loop.fps), loop.size)) {
        loop.source->release();
        loop.failure = CaptureMessage::kWriterFailed;
        return false;
    }
    return true;
}

// The first frame is stamped, shown and written.
void CaptureSession::startRecording(LoopState& loop) {
    CaptureState& state = *m_setup.state;
    // The schedule's origin lies half a frame before the first frame arrived: a camera at the recording's
    // own rate then delivers each frame in the middle of its recording slot, so a few milliseconds of
    // jitter (or the time opening the encoder took) neither skip a slot nor make a turn write twice.
    loop.t0 = loop.firstFrameAt -
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(0.5 / loop.fps));
    stampAndShow(loop, storage::LocalCaptureTime(std::chrono::system_clock::now()), state.CurrentId.load());
    loop.recording.write(loop.frame, 1);
    loop.written = 1;
    m_framesScheduled = loop.written;
    loop.lastGood = loop.frame;
    loop.millisAtStart = MillisNow();
    state.RecordingMillis = 0;
}

// This turn's frame into loop.frame: the camera's, or the last good one again. True for the camera's.
bool CaptureSession::readTurnFrame(LoopState& loop) {
    // A buffer nobody else holds: frames already handed to the slot, the encoder or the still writer
    // are never written into again; their buffers come back once they are done with them.
    media::YuvFrame next = loop.pool.takeYuv(loop.size);
    const bool good = loop.source->read(next) && ConformFrame(next, loop.size, loop.pool, loop.scaler);
    if (good) {
        loop.frame = next;
    } else {
        // The camera gave nothing usable: repeat the last good frame; its old stamp is painted over.
        // Into a pooled buffer again: the source may have left `next` pointing elsewhere.
        next = media::YuvFrame();
        next = loop.pool.takeYuv(loop.size);
        loop.lastGood.copyTo(next);
        loop.frame = next;
        ++m_failedReads;
    }
    return good;
}

// The stamp goes into the frame's own planes.
void CaptureSession::stampAndShow(LoopState& loop, const storage::CaptureTime& now, int id) {
    const media::YuvFrame& frame = loop.frame;
    loop.stamp.paint(frame, now, id);
    m_setup.frameSlot->publish(frame);
    ++m_framesPublished;
}

// A pending still; one per second at most, so names (to the second) stay unique.
void CaptureSession::takeRequestedStill(LoopState& loop, const storage::CaptureTime& now, int id) {
    if (m_setup.state->StillRequest.exchange(false)) {
        const std::int64_t nowMillis = MillisNow();
        if (!loop.lastStillMillis || nowMillis - *loop.lastStillMillis > 1000) {
            loop.stills.save(storage::StillPath(loop.saveFolder, id, now), id, loop.frame);
            loop.lastStillMillis = nowMillis;
        }
    }
}

// The recording's schedule: the frame is written as many times as the recording is behind, or the loop
// waits for the next frame due.
void CaptureSession::writeOrWait(LoopState& loop, bool good) {
    const int fps = loop.fps;
    const std::int64_t elapsed = NanosSince(loop.t0);
    if (good)
        loop.phaseShift = AdjustPhaseShift(
            loop.phaseShift, elapsed / 1e9 * fps + loop.phaseShift - static_cast<double>(loop.written));
    const std::int64_t shifted = elapsed + static_cast<std::int64_t>(loop.phaseShift / fps * 1e9);
    const int toWrite = FramesToWrite(FramesDue(shifted, fps), loop.written);
    if (toWrite > 0) {
        loop.recording.write(loop.frame, toWrite);
        loop.written += toWrite;
        m_framesScheduled = loop.written;
        ++m_writingTurns;
        if (toWrite > 1) ++m_duplicatingTurns;
    } else {
        waitForDueFrame(loop, good);
    }
}

void CaptureSession::waitForDueFrame(const LoopState& loop, bool good) {
    const int fps = loop.fps;
    if (good) {
        const int sleepMillis = SleepMillisUntilDue(
            loop.written, fps, NanosSince(loop.t0) + static_cast<std::int64_t>(loop.phaseShift / fps * 1e9));
        if (sleepMillis > 0)
            m_worker.waitFor(std::chrono::milliseconds(sleepMillis));
        else
            std::this_thread::yield();
        return;
    }
    // A camera that fails at once would spin the loop; wait for the next due frame instead, in short
    // steps; a stop ends the wait at once.
    for (int s = SleepMillisUntilDue(loop.written, fps, NanosSince(loop.t0)); s > 0;
         s = SleepMillisUntilDue(loop.written, fps, NanosSince(loop.t0)))
        if (!m_worker.waitFor(std::chrono::milliseconds(s))) break;
}

// What every turn ends with: the frame kept when it was the camera's, the recording's progress, and the
// stop at its length limit.
void CaptureSession::endTurn(LoopState& loop, bool good) {
    if (good) loop.lastGood = loop.frame;
    m_framesWritten = loop.recording.framesWritten();
    tellRecordingFailure(loop);

    m_setup.state->RecordingMillis = static_cast<int>(MillisNow() - loop.millisAtStart);

    if (RecordingFull(loop.written)) {
        m_worker.requestStop();  // Capturing
        loop.limitReached = true;
    }
}

// A recording that stops reaching its file is told once; the live picture and stills go on.
void CaptureSession::tellRecordingFailure(LoopState& loop) {
    if (loop.recordingFailureTold || !loop.recording.failed()) return;
    loop.recordingFailureTold = true;
    message(CaptureMessage::kRecordingFailed, loop.recordingFile);
}

// The recording is finalised and every announced still written before anyone is told.
void CaptureSession::closeRecording(LoopState& loop) {
    loop.recording.close();
    m_framesWritten = loop.recording.framesWritten();
    tellRecordingFailure(loop);
    loop.stills.finish();
    loop.source->release();
}

}  // namespace capture
