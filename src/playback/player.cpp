#include "playback/player.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "capture/still_writer.h"
#include "playback/pacing_clock.h"
#include "playback/playback_deinterlace.h"
#include "playback/player_decoder.h"
#include "playback/player_read_ahead.h"
#include "playback/still_from_playback.h"
#include "storage/capture_fps.h"
#include "storage/capture_names.h"
#include "storage/settings.h"

namespace playback {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t MillisNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

std::int64_t NanosSince(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

// Buffers for filtered frames: the one on screen, the one the window may still be painting, the next.
using FilterBuffers = std::array<cv::Mat, 3>;

// The frame as it is shown: filtered when the Interlace Filter is on. Decoded frames may sit in the
// decoder's cache and in the frame slot, so the filter works on a copy, made in a buffer nobody holds
// any more rather than in new memory (6 MB of page faults for every full-HD frame).
cv::Mat Prepared(const cv::Mat& decoded, bool deinterlace, FilterBuffers& buffers) {
    if (!deinterlace) return decoded;
    for (cv::Mat& buffer : buffers) {
        if (buffer.empty() || FrameUnshared(buffer)) {
            decoded.copyTo(buffer);
            PlaybackDeinterlace(buffer);
            return buffer;
        }
    }
    cv::Mat copy = decoded.clone();
    PlaybackDeinterlace(copy);
    return copy;
}

}  // namespace

std::string Player::MessageText(PlayerMessage kind, const std::string& path) {
    if (kind == PlayerMessage::kStillNotSaved) return capture::StillNotSavedText(path);
    return "Failed to read the video file.\n\n" + path;
}

Player::Player(PlayerSetup setup)
    : Worker(*setup.state), m_setup(std::move(setup)) {
    if (!m_setup.captureExists)
        m_setup.captureExists = [](const std::string& path) { return storage::CaptureExists(path); };
}

Player::~Player() {
    stop();
    join();
}

// The counters belong to the worker about to start; the one that ended was joined before.
void Player::starting() {
    m_framesDrawn = m_lateFrames = m_decodeNanos = m_pausedShows = m_seekNanosLast = m_stillsSaved = 0;
}

PlayerStats Player::stats() const {
    return {m_framesDrawn, m_lateFrames, m_decodeNanos, m_pausedShows, m_seekNanosLast, m_stillsSaved};
}

void Player::Load(const std::string& fullPath) {
    stop();
    join();
    m_setup.state->setPlaybackFile(fullPath);
    m_setup.state->resetForNewClip();
}

void Player::Open(const std::string& fullPath) {
    Load(fullPath);
    Play();
}

void Player::Play() {
    m_setup.state->Paused = false;
    if (!start()) m_worker.wake();
}

bool Player::TogglePlay() {
    PlayerState& s = *m_setup.state;
    if (running()) {
        if (s.Paused.load()) {
            s.Paused = false;
        } else {
            s.SeekFrame = PauseFrame(s.PlayPosition.load(), keyFrameCount());
            s.Paused = true;
        }
        m_worker.wake();
        return true;
    }
    const std::string file = s.playbackFile();
    if (file.size() < 3 || !m_setup.captureExists(file)) return false;
    s.SliderDrag = 0;
    s.PlayPosition = 0;
    s.Paused = false;
    return start();
}

void Player::StepKey(ArrowKey key) {
    PlayerState& s = *m_setup.state;
    if (running()) {
        // The step is measured from the frame on screen when the key came: read before the toggle lets
        // the worker play on, which on a busy machine could move the position a frame or two first.
        const int from = s.PlayPosition.load();
        TogglePlay();
        s.SeekFrame = ArrowSeekFrame(key, from, keyFrameCount());
        s.Paused = true;
        m_worker.wake();
        return;
    }
    // A player standing still restarts from frame 0, so the step is measured from 0. The pause is set
    // before the worker starts, so it never shows a playing frame first.
    const std::string file = s.playbackFile();
    if (file.size() < 3 || !m_setup.captureExists(file)) return;
    s.SliderDrag = 0;
    s.PlayPosition = 0;
    s.SeekFrame = ArrowSeekFrame(key, 0, s.FrameCount.load());
    s.Paused = true;
    start();
}

void Player::SeekTo(int frame, bool startIfIdle) {
    PlayerState& s = *m_setup.state;
    s.SeekFrame = frame;
    s.Paused = true;
    if (startIfIdle && !running())
        start();
    else
        m_worker.wake();
}

bool Player::RequestStill() {
    if (!running() || !m_setup.stillRequest) return false;
    *m_setup.stillRequest = true;
    m_worker.wake();
    return true;
}

bool Player::ShowFirstFrame() {
    PlayerState& s = *m_setup.state;
    // The player's own decoder, so frame 0 looks exactly as it does while playing; no cache for one frame.
    PlayerDecoder decoder(0);
    const std::string file = s.playbackFile();
    if (file.empty() || !decoder.open(file)) {
        s.FrameCount = 0;
        return false;
    }
    // A container that does not tell its length shows the length the player learned by playing it.
    const int count = decoder.frameCount();
    s.FrameCount = count > 0 ? count : learned(file).frames;
    cv::Mat frame;
    if (!decoder.readNext(frame) || frame.empty()) return false;
    publish(frame, true);
    return true;
}

void Player::publish(const cv::Mat& frame, bool symbol) {
    m_setup.state->SymbolShown = symbol;
    if (m_setup.frameSlot) m_setup.frameSlot->publish(frame);
}

void Player::message(PlayerMessage kind, const std::string& path) {
    if (m_setup.callbacks.showMessage) m_setup.callbacks.showMessage(kind, MessageText(kind, path));
}

bool Player::interlaceOn() const {
    return m_setup.settings &&
           m_setup.settings->Get(storage::kInterlaceFilter).find('1') != std::string::npos;
}

void Player::saveStill(const std::string& file, const cv::Mat& frame, int position) {
    const int fps = storage::CaptureFps(m_setup.settings ? m_setup.settings->SettingInt(storage::kCaptureFps)
                                                         : storage::kDefaultCaptureFps);
    const std::string name = StillNameFromPlayback(file, position, fps, m_setup.captureExists);
    // A still that is not on disk is not filed: the list must never show a capture that is not there.
    if (name.empty() || !capture::StillWriter::WriteStill(name, frame)) {
        message(PlayerMessage::kStillNotSaved, name.empty() ? file : name);
        return;
    }
    if (m_setup.callbacks.appendCapture) m_setup.callbacks.appendCapture(name);
    if (m_setup.callbacks.listDirty) m_setup.callbacks.listDirty();
    // Counted once it is filed: whoever waits for the count finds the still in the list.
    ++m_stillsSaved;
}

int Player::keyFrameCount() const {
    // While the length is being learned FrameCount is only what has been played: the clip goes on, so a
    // pause stays where the player is instead of taking it for the end of the clip. The worker keeps the
    // frame it is asked for within what has been played.
    const PlayerState& s = *m_setup.state;
    const int count = s.FrameCount.load();
    return m_lengthLearning.load() ? std::max(count, s.PlayPosition.load() + 2) : count;
}

Player::LearnedLength Player::learned(const std::string& file) const {
    std::lock_guard lock(m_learnedMutex);
    if (m_learned.file == file) return m_learned;
    LearnedLength none;
    none.file = file;
    return none;
}

void Player::learn(const std::string& file, int frames, bool complete) {
    std::lock_guard lock(m_learnedMutex);
    if (m_learned.file != file) m_learned = LearnedLength{file, 0, false};
    m_learned.frames = std::max(m_learned.frames, frames);
    m_learned.complete = m_learned.complete || complete;
}

void Player::waitWhilePaused(int shownFrame) {
    // About 20 turns a second while paused, but a new seek frame, a resume, a stop or a still request is
    // taken at once: a slider drag then follows the pointer without waiting out the pause.
    // Commands given through the player wake it at once; the slider writes SeekFrame straight into the
    // shared state, which is looked at every 5 ms.
    const PlayerState& s = *m_setup.state;
    for (int slice = 0; slice < 10; ++slice) {
        if (!s.PlayerRun.load() || !s.Paused.load() || s.SeekFrame.load() != shownFrame ||
            (m_setup.stillRequest && m_setup.stillRequest->load()))
            return;
        if (!m_worker.waitFor(std::chrono::milliseconds(5))) return;
    }
}

void Player::waitUntil(std::int64_t dueMillis) {
    // A stop or a pause cuts the wait short; a wake for anything else (a still request) waits on.
    for (std::int64_t left = dueMillis - MillisNow(); left >= 1; left = dueMillis - MillisNow()) {
        if (!m_worker.waitFor(std::chrono::milliseconds(left))) return;
        if (m_setup.state->Paused.load()) return;
    }
}

void Player::PlayerLoop() {
    PlayerState& s = *m_setup.state;
    const std::string file = s.playbackFile();

    auto finish = [&] {
        // Frame 0 with the play symbol marks the stopped player. It is drawn before PlayerThread clears,
        // so a worker started next never has its first frames painted over.
        m_lengthLearning = false;
        ShowFirstFrame();
        m_worker.finished();  // PlayerThread
        if (m_setup.callbacks.ended) m_setup.callbacks.ended();
    };
    auto rewind = [&](int position) {
        s.PlayPosition = position;
        s.SeekFrame = position;
        s.Paused = true;
    };

    PlayerDecoder decoder(m_setup.cacheBytes);
    if (!decoder.open(file)) {
        s.FrameCount = 0;
        rewind(0);
        message(PlayerMessage::kOpenFailed, file);
        return finish();
    }
    // A container that does not tell its length (a recording cut short by a crash has no duration and no
    // packet count in its header) gets it from the frames played: what was learned of this file before,
    // then every frame read, until the end of the file fixes it. The slider and the time strip follow
    // FrameCount, and the end marker applies once the length is known.
    const bool lengthTold = decoder.frameCount() > 0;
    const LearnedLength known = learned(file);
    s.FrameCount = lengthTold ? decoder.frameCount() : known.frames;
    bool lengthKnown = lengthTold || known.complete;
    m_lengthLearning = !lengthKnown;

    PacingClock clock;
    clock.start(MillisNow(), 0);
    int playNext = 0;                       // the frame playing shows next
    bool seekPending = false;               // paused since the clock was started
    bool endReached = false;                // the end marker has been passed
    bool anyFrame = false;                  // the file gave at least one frame
    cv::Mat shownRaw;                       // the frame on screen as decoded
    cv::Mat shown;                          // the frame on screen as shown (filtered or not)
    bool shownFiltered = false;
    int shownIndex = -1;
    bool shownWithSymbol = false;
    FilterBuffers filterBuffers;
    // Decodes while playing; stopped whenever the player pauses, which hands the decoder back to this thread.
    PlayerReadAhead ahead(decoder);

    while (s.PlayerRun.load()) {
        if (s.Paused.load()) {
            // Frames read ahead are dropped here, but they stay in the decoder's cache: pausing right after
            // them shows them without decoding again.
            ahead.stop();
            const int lastFrame = std::max(s.FrameCount.load() - 1, 0);
            const int target = std::clamp(s.SeekFrame.load(), 0, lastFrame);
            const bool filter = interlaceOn();
            if (target != shownIndex) {
                const Clock::time_point t0 = Clock::now();
                cv::Mat decoded;
                bool abandoned = false;
                const int requested = s.SeekFrame.load();
                const bool got = decoder.frameAt(
                    target, decoded,
                    [&] {
                        return !s.PlayerRun.load() || !s.Paused.load() || s.SeekFrame.load() != requested;
                    },
                    &abandoned);
                if (abandoned) continue;
                if (got) {
                    m_seekNanosLast = NanosSince(t0);
                    ++m_pausedShows;
                    anyFrame = true;
                    shownRaw = decoded;
                    shown = Prepared(decoded, filter, filterBuffers);
                    shownFiltered = filter;
                    publish(shown, true);
                    shownWithSymbol = true;
                } else if (!anyFrame) {
                    // Not a single frame can be decoded: the file is damaged.
                    message(PlayerMessage::kOpenFailed, file);
                    break;
                }
                // A frame the container promised but cannot deliver keeps the last picture on screen.
                shownIndex = target;
                playNext = target + 1;
            } else if (!shownRaw.empty() && (filter != shownFiltered || !shownWithSymbol)) {
                // The Interlace Filter changed, or the player was just paused on the frame it shows.
                shown = Prepared(shownRaw, filter, filterBuffers);
                shownFiltered = filter;
                publish(shown, true);
                shownWithSymbol = true;
            }
            s.PlayPosition = target;
            seekPending = true;
            if (m_setup.stillRequest && m_setup.stillRequest->exchange(false) && !shown.empty())
                saveStill(file, shown, target);
            waitWhilePaused(target);
            continue;
        }

        if (seekPending) {
            clock.start(MillisNow(), playNext);
            seekPending = false;
        }

        // Decoded ahead on the reader's thread, so a slow frame does not make its turn late. Usually the
        // decoder's next frame; after a pause on a cached frame the first one may come from the cache or
        // be reached by a seek.
        if (!ahead.running()) ahead.start(playNext);
        PlayerReadAhead::Frame next = ahead.take();
        if (next.ok && next.index != playNext) {
            // Not the frame this turn shows (cannot happen while only pauses move playNext): read afresh.
            ahead.stop();
            continue;
        }
        if (!next.ok) {
            // End of file: back to the start marker when the end marker was passed, else to frame 0.
            if (!anyFrame) message(PlayerMessage::kOpenFailed, file);
            // A container that did not tell its length has now shown it.
            if (!lengthKnown && playNext > 0) {
                s.FrameCount = playNext;
                learn(file, playNext, true);
                lengthKnown = true;
                m_lengthLearning = false;
            }
            rewind(endReached ? s.trimStartFrame() : 0);
            break;
        }
        m_decodeNanos += next.decodeNanos;
        const cv::Mat decoded = std::move(next.frame);
        anyFrame = true;
        if (endReached) {
            // The frame after the end marker: pause on the start marker.
            endReached = false;
            ahead.stop();
            rewind(s.trimStartFrame());
            continue;
        }
        clock.frameCame(MillisNow());
        const int position = ++playNext;
        if (!lengthKnown && position > s.FrameCount.load()) {
            // Raised before the position, so the playhead never runs past the end of the slider.
            s.FrameCount = position;
            learn(file, position, false);
        }
        s.PlayPosition = position;
        if (!s.PlayerRun.load()) break;
        const cv::Mat frame = Prepared(decoded, interlaceOn(), filterBuffers);

        // Frame n after the clock started is due n x 33.3 ms later. A late frame is not waited for, and
        // neither is a wait of 300 ms or more (the clock was restarted by a seek), so no backlog builds up.
        const std::int64_t due = clock.due(position);
        const std::int64_t wait = due - MillisNow();
        if (wait >= 1 && wait <= 299) waitUntil(due);

        // While the length is still being learned there is no end marker to stop at: the file plays to
        // its end.
        if (lengthKnown && s.FrameCount.load() > 0 && position >= s.trimEndFrame()) {
            endReached = true;  // the frame at the end marker is not drawn
        } else {
            if (wait <= 0) ++m_lateFrames;
            ++m_framesDrawn;
            shownRaw = decoded;
            shown = frame;
            shownFiltered = frame.data != decoded.data;
            shownIndex = position - 1;
            shownWithSymbol = false;
            publish(shown, false);
        }
        if (m_setup.stillRequest && m_setup.stillRequest->exchange(false)) saveStill(file, frame, position);
    }
    ahead.stop();
    finish();
}

}  // namespace playback
