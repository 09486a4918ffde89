#include "capture/capture_session.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "capture/capture_stamp.h"
#include "capture/frame_pool.h"
#include "capture/recording_schedule.h"
#include "capture/recording_writer.h"
#include "capture/still_writer.h"
#include "storage/capture_fps.h"
#include "storage/capture_names.h"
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

bool ConformFrame(cv::Mat& frame, cv::Size size) {
    if (frame.empty() || frame.depth() != CV_8U) return false;
    if (frame.channels() == 1)
        cv::cvtColor(frame, frame, cv::COLOR_GRAY2BGR);
    else if (frame.channels() == 4)
        cv::cvtColor(frame, frame, cv::COLOR_BGRA2BGR);
    else if (frame.channels() != 3)
        return false;
    if (frame.size() != size) {
        cv::Mat scaled;
        cv::resize(frame, scaled, size, 0, 0, cv::INTER_AREA);
        frame = scaled;
    }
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

void CaptureSession::CaptureLoop() {
    storage::Settings& settings = *m_setup.settings;
    CaptureState& state = *m_setup.state;
    const CaptureCallbacks& callbacks = m_setup.callbacks;
    bool limitReached = false;

    // Whatever way the loop ends, this runs last: the recording is closed and every still written
    // before anyone is told that no capture thread exists.
    auto finish = [&](std::optional<CaptureMessage> failure, const std::string& cameraNumber = {}) {
        m_worker.finished();  // CaptureThread
        if (failure) message(*failure, cameraNumber);
        if (limitReached && callbacks.recordingLimitReached) callbacks.recordingLimitReached();
        if (callbacks.ended) callbacks.ended();
    };

    // The recording is named after the moment the loop starts.
    const std::string saveFolder =
        m_setup.saveFolder.empty() ? settings.Get(storage::kSaveFolder) : m_setup.saveFolder;
    const storage::CaptureTime startTime = storage::LocalCaptureTime(std::chrono::system_clock::now());
    state.setRecordingFile(storage::RecordingPath(saveFolder, state.CurrentId.load(), startTime));

    // The camera; a camera number that does not answer falls back to camera 0 for the next start.
    const std::string cameraNumber = settings.Get(storage::kCameraNumber);
    std::unique_ptr<devices::FrameSource> source = m_setup.openSource(
        settings.SettingInt(storage::kCameraNumber), settings.SettingInt(storage::kCaptureSize),
        settings.CaptureSizeHeight(), storage::CaptureFps(settings.SettingInt(storage::kCaptureFps)));
    if (!source || !source->isOpened()) {
        if (!cameraNumber.empty() && cameraNumber[0] == '0') return finish(CaptureMessage::kNoCamera);
        settings.Set(storage::kCameraNumber, "0");
        return finish(CaptureMessage::kCameraMissing, cameraNumber);
    }
    if (const std::string notice = source->notice(); !notice.empty()) message(CaptureMessage::kSourceNotice, notice);

    // The first frame fixes the size of everything that follows.
    cv::Mat frame;
    if (!source->read(frame) || frame.empty() || !ConformFrame(frame, frame.size())) {
        source->release();
        return finish(CaptureMessage::kFirstFrameMissing);
    }
    const cv::Size size = frame.size();
    const Clock::time_point firstFrameAt = Clock::now();

    // Everything is recorded at the size the frames really have; the setting takes it, so the picture
    // area follows the camera's real aspect and the next examination asks for a size the camera gives.
    // The examiner hears once that the setting could not be used: the next start finds them equal.
    if (size.width != settings.SettingInt(storage::kCaptureSize) ||
        size.height != settings.CaptureSizeHeight()) {
        const std::string configured = settings.Get(storage::kCaptureSize);
        char text[64];
        std::snprintf(text, sizeof text, "%d,%d", size.width, size.height);
        settings.Set(storage::kCaptureSize, text);
        if (callbacks.requestLayout) callbacks.requestLayout();
        message(CaptureMessage::kCaptureSizeReplaced, CaptureSizeReplacedText(configured, size));
    }

    // The recording. Its year folder is created when missing (an examination past New Year).
    const int fps = storage::CaptureFps(settings.SettingInt(storage::kCaptureFps));
    const std::string recordingFile = state.recordingFile();
    {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(recordingFile).parent_path(), ec);
    }
    RecordingWriter recording;
    if (!recording.open(recordingFile, static_cast<double>(fps), size)) {
        source->release();
        return finish(CaptureMessage::kWriterFailed);
    }

    StillWriter stills(
        [this](const std::string& path, int id, bool written) { stillFiled(path, id, written); });

    // The first frame is stamped, shown and written.
    // The schedule's origin lies half a frame before the first frame arrived: a camera at the recording's
    // own rate then delivers each frame in the middle of its recording slot, so a few milliseconds of
    // jitter (or the time opening the encoder took) neither skip a slot nor make a turn write twice.
    const Clock::time_point t0 =
        firstFrameAt - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(0.5 / fps));
    std::optional<std::int64_t> lastStillMillis;  // none yet in this run of the loop
    CaptureStamp(frame, storage::LocalCaptureTime(std::chrono::system_clock::now()), state.CurrentId.load());
    m_setup.frameSlot->publish(frame);
    ++m_framesPublished;
    recording.write(frame, 1);
    std::int64_t written = 1;
    double phaseShift = 0.0;  // frames; see AdjustPhaseShift
    m_framesScheduled = written;
    cv::Mat lastGood = frame;
    const std::int64_t millisAtStart = MillisNow();
    state.RecordingMillis = 0;
    // A recording that stops reaching its file is told once; the live picture and stills go on.
    bool recordingFailureTold = false;
    auto tellRecordingFailure = [&] {
        if (recordingFailureTold || !recording.failed()) return;
        recordingFailureTold = true;
        message(CaptureMessage::kRecordingFailed, recordingFile);
    };

    // Frames are read into reused buffers; see FramePool.
    FramePool pool;

    // One turn per camera frame until the examination ends.
    while (state.Capturing.load()) {
        ++m_turns;
        // A buffer nobody else holds: frames already handed to the slot, the encoder or the still writer
        // are never written into again; their buffers come back once they are done with them.
        cv::Mat next = pool.take(size, CV_8UC3);
        const bool good = source->read(next) && ConformFrame(next, size);
        if (good) {
            frame = next;
        } else {
            // The camera gave nothing usable: repeat the last good frame; its old stamp is painted over.
            // Into a pooled buffer again: the source may have left `next` pointing elsewhere.
            next = cv::Mat();
            next = pool.take(size, CV_8UC3);
            lastGood.copyTo(next);
            frame = next;
            ++m_failedReads;
        }

        const storage::CaptureTime now = storage::LocalCaptureTime(std::chrono::system_clock::now());
        const int id = state.CurrentId.load();
        CaptureStamp(frame, now, id);
        m_setup.frameSlot->publish(frame);
        ++m_framesPublished;

        // A pending still; one per second at most, so names (to the second) stay unique.
        if (state.StillRequest.exchange(false)) {
            const std::int64_t nowMillis = MillisNow();
            if (!lastStillMillis || nowMillis - *lastStillMillis > 1000) {
                stills.save(storage::StillPath(saveFolder, id, now), id, frame);
                lastStillMillis = nowMillis;
            }
        }

        // The recording's schedule.
        const std::int64_t elapsed = NanosSince(t0);
        if (good)
            phaseShift =
                AdjustPhaseShift(phaseShift, elapsed / 1e9 * fps + phaseShift - static_cast<double>(written));
        const std::int64_t shifted = elapsed + static_cast<std::int64_t>(phaseShift / fps * 1e9);
        const int toWrite = FramesToWrite(FramesDue(shifted, fps), written);
        if (toWrite > 0) {
            recording.write(frame, toWrite);
            written += toWrite;
            m_framesScheduled = written;
            ++m_writingTurns;
            if (toWrite > 1) ++m_duplicatingTurns;
        } else if (good) {
            const int sleepMillis = SleepMillisUntilDue(
                written, fps, NanosSince(t0) + static_cast<std::int64_t>(phaseShift / fps * 1e9));
            if (sleepMillis > 0)
                m_worker.waitFor(std::chrono::milliseconds(sleepMillis));
            else
                std::this_thread::yield();
        } else {
            // A camera that fails at once would spin the loop; wait for the next due frame instead, in
            // short steps; a stop ends the wait at once.
            for (int s = SleepMillisUntilDue(written, fps, NanosSince(t0)); s > 0;
                 s = SleepMillisUntilDue(written, fps, NanosSince(t0)))
                if (!m_worker.waitFor(std::chrono::milliseconds(s))) break;
        }
        if (good) lastGood = frame;
        m_framesWritten = recording.framesWritten();
        tellRecordingFailure();

        state.RecordingMillis = static_cast<int>(MillisNow() - millisAtStart);

        if (RecordingFull(written)) {
            m_worker.requestStop();  // Capturing
            limitReached = true;
        }
    }

    // The recording is finalised and every announced still written before anyone is told.
    recording.close();
    m_framesWritten = recording.framesWritten();
    tellRecordingFailure();
    stills.finish();
    source->release();
    finish(std::nullopt);
}

}  // namespace capture
