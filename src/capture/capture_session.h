#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "capture/capture_state.h"
#include "capture/frame_pool.h"
#include "capture/frame_slot.h"
#include "devices/camera_source_option.h"
#include "devices/frame_source.h"
#include "platform/worker_thread.h"

namespace storage {
class Settings;
struct CaptureTime;
}  // namespace storage

namespace capture {

// Why the capture loop stopped before showing a picture, or a still that could not be saved.
enum class CaptureMessage {
    kNoCamera,           // "no camera!!" — the window goes back to the four stills
    kCameraMissing,      // "Camera Number: N doesn't exist..." — the camera number is now "0"
    kFirstFrameMissing,  // "Failed to read first frame."
    kWriterFailed,       // "Failed to open VideoWriter."
    kStillNotSaved,      // the still's file could not be written; it was not filed
    kRecordingFailed,    // the recording's file stopped taking data (a full disk); told once, capture goes on
    kSourceNotice,       // what the source has to say about how it was opened (a camera slower than the
                         // setting); capture goes on
    kCaptureSizeReplaced,  // the camera gives another size than the capture size setting, which now holds
                           // the real size; told once, capture goes on at the real size
};

// The window's side of the capture loop. Every callback runs on a worker thread and must only hand
// work over to the user-interface thread (queued call); none of them may touch a widget.
struct CaptureCallbacks {
    // A message box for the examiner, with its exact text.
    std::function<void(CaptureMessage kind, const std::string& text)> showMessage;
    // The camera delivers another size than the capture size setting, which now holds the real size:
    // lay the window out again and repaint it with erase.
    std::function<void()> requestLayout;
    // A still is on disk: file it in the data file (FileIndex::AppendCapture with the ID).
    std::function<void(const std::string& fullPath, int id)> appendCapture;
    // A still was filed: the lists changed (ListDirty).
    std::function<void()> listDirty;
    // The recording reached its length limit and is closed: play it back (PlayLastRecording).
    std::function<void()> recordingLimitReached;
    // The loop has ended, for whatever reason; the recording is closed and every still written.
    std::function<void()> ended;
};

using FrameSourceOpener =
    std::function<std::unique_ptr<devices::FrameSource>(int cameraIndex, int width, int height, int fps)>;

struct CaptureSessionSetup {
    storage::Settings* settings = nullptr;  // camera number, capture size and rate, save folder
    CaptureState* state = nullptr;
    FrameSlot* frameSlot = nullptr;
    devices::CameraSourceOption cameraSource;
    // Where recordings and stills are filed (ends in '/'); empty: the save folder setting.
    std::string saveFolder;
    FrameSourceOpener openSource;  // empty: devices::OpenFrameSource with cameraSource
    CaptureCallbacks callbacks;
};

// Counters of the running or last loop, for the benchmark and the tests.
struct CaptureStats {
    std::int64_t turns = 0;             // loop turns after the first frame
    std::int64_t writingTurns = 0;      // turns that wrote to the recording
    std::int64_t duplicatingTurns = 0;  // turns that wrote one frame more than once
    std::int64_t framesScheduled = 0;   // frames the schedule put into the recording
    std::int64_t framesWritten = 0;     // frames the encoder has written so far
    std::int64_t framesPublished = 0;   // frames handed to the frame slot
    std::int64_t failedReads = 0;       // turns that repeated the last good frame
    std::int64_t stillsSaved = 0;
};

// The live examination: one capture thread (CaptureLoop) that reads the camera, stamps every frame,
// hands it to the frame slot, writes the recording at the configured rate and saves stills.
class CaptureSession : public platform::Worker {
public:
    explicit CaptureSession(CaptureSessionSetup setup);
    ~CaptureSession();  // stops and joins

    // start(), stop(), join() and running() (CaptureThread) of the capture thread come from Worker; stop
    // clears Capturing and wakes the loop from its wait.

    CaptureStats stats() const;

    // detail: the camera number for kCameraMissing, the file's path for kStillNotSaved and
    // kRecordingFailed, the source's own text for kSourceNotice, CaptureSizeReplacedText for
    // kCaptureSizeReplaced.
    static std::string MessageText(CaptureMessage kind, const std::string& detail = {});

private:
    void starting() override;
    void run() override { CaptureLoop(); }
    void CaptureLoop();

    // The loop's state from one turn to the next (capture_session.cpp).
    struct LoopState;
    // The steps of CaptureLoop. The opening steps return false after noting in `loop` what the examiner
    // is to be told.
    void nameRecording(LoopState& loop);
    bool openFrameSource(LoopState& loop);
    bool readFirstFrame(LoopState& loop);
    void adoptFrameSize(cv::Size size);
    bool openRecording(LoopState& loop);
    void startRecording(LoopState& loop);
    bool readTurnFrame(LoopState& loop);
    void stampAndShow(LoopState& loop, const storage::CaptureTime& now, int id);
    void takeRequestedStill(LoopState& loop, const storage::CaptureTime& now, int id);
    void writeOrWait(LoopState& loop, bool good);
    void waitForDueFrame(const LoopState& loop, bool good);
    void endTurn(LoopState& loop, bool good);
    void tellRecordingFailure(LoopState& loop);
    void closeRecording(LoopState& loop);
    void endLoop(const LoopState& loop);

    void message(CaptureMessage kind, const std::string& detail = {});
    void stillFiled(const std::string& path, int id, bool written);

    CaptureSessionSetup m_setup;

    std::atomic<std::int64_t> m_turns{0}, m_writingTurns{0}, m_duplicatingTurns{0}, m_framesScheduled{0},
        m_framesWritten{0}, m_framesPublished{0}, m_failedReads{0}, m_stillsSaved{0};
};

// What the examiner is told when the capture size setting (its text, e.g. "9999,9999") could not be used
// and the camera's frames are `real` instead.
std::string CaptureSizeReplacedText(const std::string& setting, cv::Size real);

// Brings a camera frame to the recording's size: a frame of another size is scaled into a buffer of the
// pool's (with `scaler`). False for an empty frame or a failed scale.
bool ConformFrame(media::YuvFrame& frame, cv::Size size, FramePool& pool, media::YuvScaler& scaler);

}  // namespace capture
