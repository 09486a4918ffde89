#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <opencv2/core.hpp>

#include "capture/frame_slot.h"
#include "platform/worker_thread.h"
#include "playback/player_keys.h"
#include "playback/player_state.h"

namespace storage {
class Settings;
}

namespace playback {

enum class PlayerMessage {
    kOpenFailed,     // the recording cannot be opened or has no readable frame
    kStillNotSaved,  // a still from the recording could not be written; it was not filed
};

// The window's side of the player. Every callback runs on the worker thread and must only hand work
// over to the user-interface thread (queued call); none may touch a widget. The frame itself arrives
// through the frame slot, whose notify callback asks for a repaint.
struct PlayerCallbacks {
    // A message box for the examiner, with its exact text. The worker goes on without waiting.
    std::function<void(PlayerMessage kind, const std::string& text)> showMessage;
    // A still from the recording is on disk: file it (FileIndex::AppendCapture with the current ID).
    std::function<void(const std::string& fullPath)> appendCapture;
    // A still was filed: the lists changed (ListDirty).
    std::function<void()> listDirty;
    // The worker has ended (end of file, stop, unreadable file); PlayerThread is already false.
    std::function<void()> ended;
};

struct PlayerSetup {
    storage::Settings* settings = nullptr;  // Interlace Filter (slot 1), frame rate (slot 4)
    PlayerState* state = nullptr;
    std::atomic<bool>* stillRequest = nullptr;  // shared with the capture loop (CaptureState)
    capture::FrameSlot* frameSlot = nullptr;
    PlayerCallbacks callbacks;
    // Tells whether a capture exists (storage::CaptureExists when empty).
    std::function<bool(const std::string&)> captureExists;
    // Decoded frames kept for moves back; the decoder holds at most this and a few frames more (see
    // PlayerDecoder).
    std::size_t cacheBytes = std::size_t{256} << 20;
};

// Counters of the running or last worker, for the benchmark and the tests.
struct PlayerStats {
    std::int64_t framesDrawn = 0;    // frames handed to the frame slot while playing
    std::int64_t lateFrames = 0;     // of those, frames that were due before they were decoded
    std::int64_t decodeNanos = 0;    // time spent in sequential reads while playing
    std::int64_t pausedShows = 0;    // new frames shown while paused (seeks, steps)
    std::int64_t seekNanosLast = 0;  // decode time of the last paused seek
    std::int64_t stillsSaved = 0;    // stills written and filed (raised once the still is in the list)
};

// The video player: one worker thread (PlayerLoop) that decodes PlaybackFile, paces it at 30 frames per
// second (333/10 ms per frame, whatever rate the file was recorded at), hands each frame to the frame
// slot, stops at the end marker and pauses at the start marker, shows SeekFrame while paused and saves
// the shown frame as a still on request. The user-interface thread drives it through PlayerState and the
// operations below; they do not check the display mode (the window calls them in Playback only).
//
// A recording whose container does not tell its length (the recording program was killed before it
// could finish the file) plays to its real end all the same: FrameCount follows the frames played, and
// the end of the file fixes it. The end marker applies once the length is known.
class Player : public platform::Worker {
public:
    explicit Player(PlayerSetup setup);
    ~Player();  // stops and joins

    // start(), stop(), join() and running() (PlayerThread) of the worker come from Worker. start keeps
    // Paused, SeekFrame and PlayPosition as they are; stop clears PlayerRun and wakes the worker from its
    // waits, and it ends within one turn and shows frame 0 with the play symbol.

    // PlaybackFile = fullPath for a newly loaded clip: stops and joins the old worker, resets the markers,
    // PlayPosition and SliderDrag. Does not start playing.
    void Load(const std::string& fullPath);
    // Load, then play from the start (OpenCapture of a recording).
    void Open(const std::string& fullPath);
    // Play from where the player stands (clears Paused, starts a worker when none runs).
    void Play();

    // Space: pause a playing worker (on PauseFrame), resume a paused one, or restart from frame 0 when no
    // worker runs. False when nothing could be started (no file, or the file is missing).
    bool TogglePlay();
    // Left, Right, Up, Down: toggle, then pause on the frame ArrowSeekFrame gives.
    void StepKey(ArrowKey key);
    // A slider press or drag: pause on `frame`; with startIfIdle a worker is started when none runs.
    void SeekTo(int frame, bool startIfIdle);
    // Enter: the worker saves the frame on screen. Ignored (false) when no worker runs, so a request made
    // while the player stands still is not taken later at an unrelated frame.
    bool RequestStill();

    // Frame 0 of PlaybackFile into the frame slot with the play symbol, without playing; updates
    // FrameCount (for a container that does not tell its length: the length the player has learned of
    // that file). False (nothing shown) for a file without a readable first frame.
    bool ShowFirstFrame();

    PlayerStats stats() const;

    static std::string MessageText(PlayerMessage kind, const std::string& path);

private:
    void starting() override;
    void run() override { PlayerLoop(); }
    void PlayerLoop();

    // The worker's state from one turn to the next (player.cpp).
    struct LoopState;
    // How a paused jump to a frame ended.
    enum class PausedSeek {
        kDone,        // the frame is on screen, or the last picture stays when the frame cannot be had
        kSuperseded,  // a newer command came while decoding: the turn starts over
        kDamaged,     // not a single frame of the file can be decoded
    };
    // The steps of PlayerLoop: a turn shows the paused frame or plays the next one.
    bool openClip(LoopState& loop);
    bool showPausedFrame(LoopState& loop);
    PausedSeek seekPausedFrame(LoopState& loop, int target, bool filter);
    void showWithSymbol(LoopState& loop, const cv::Mat& decoded, bool filter);
    bool playNextFrame(LoopState& loop);
    void reachEndOfFile(LoopState& loop);
    bool playFrame(LoopState& loop, const cv::Mat& decoded);
    std::int64_t waitForTurn(const LoopState& loop, int position);
    void drawPlayedFrame(LoopState& loop, const cv::Mat& decoded, const cv::Mat& frame, int position,
                         bool late);
    void endLoop();

    void publish(const cv::Mat& frame, bool symbol);
    void message(PlayerMessage kind, const std::string& path);
    bool interlaceOn() const;
    bool takeStillRequest();
    void saveStill(const std::string& file, const cv::Mat& frame, int position);
    void waitWhilePaused(int shownFrame);
    void waitUntil(std::int64_t dueMillis);
    int keyFrameCount() const;

    // What the player knows of the length of a file whose container does not tell it: `frames` played so
    // far, `complete` once its end was reached. Kept per file, so FrameCount reset by loading the clip
    // again (or by a library view that read the container's 0) is restored.
    struct LearnedLength {
        std::string file;
        int frames = 0;
        bool complete = false;
    };
    LearnedLength learned(const std::string& file) const;
    void learn(const std::string& file, int frames, bool complete);

    PlayerSetup m_setup;
    mutable std::mutex m_learnedMutex;
    LearnedLength m_learned;                    // guarded by m_learnedMutex
    std::atomic<bool> m_lengthLearning{false};  // the running worker is still learning the length
    std::atomic<std::int64_t> m_framesDrawn{0}, m_lateFrames{0}, m_decodeNanos{0}, m_pausedShows{0},
        m_seekNanosLast{0}, m_stillsSaved{0};
};

}  // namespace playback
