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

// Paused on `position`, shown as the frame on screen.
void Rewind(PlayerState& s, int position) {
    s.PlayPosition = position;
    s.SeekFrame = position;
    s.Paused = true;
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

// Each still request is taken once, by the turn that sees it first.
bool Player::takeStillRequest() {
    return m_setup.stillRequest && m_setup.stillRequest->exchange(false);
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

// What the worker carries from one turn to the next. Members end in reverse order: the reader first, the
// decoder last, after the frames that may still hold its buffers.
struct Player::LoopState {
    LoopState(std::string clip, std::size_t cacheBytes) : file(std::move(clip)), decoder(cacheBytes) {}

    // The frame on screen.
    struct Shown {
        cv::Mat raw;              // as decoded
        cv::Mat picture;          // as shown (filtered or not)
        bool filtered = false;    // the Interlace Filter was on for it
        int index = -1;           // -1: nothing shown yet
        bool withSymbol = false;  // shown with the play symbol, as a paused player shows it
    };

    const std::string file;
    PlayerDecoder decoder;
    bool lengthKnown = false;  // told by the container, learned before, or reached by playing
    PacingClock clock;
    int playNext = 0;          // the frame playing shows next
    bool seekPending = false;  // paused since the clock was started
    bool endReached = false;   // the end marker has been passed
    bool anyFrame = false;     // the file gave at least one frame
    Shown shown;
    FilterBuffers filterBuffers;
    // Decodes while playing; stopped whenever the player pauses, which hands the decoder back to this thread.
    PlayerReadAhead ahead{decoder};
};

void Player::PlayerLoop() {
    PlayerState& s = *m_setup.state;
    LoopState loop(s.playbackFile(), m_setup.cacheBytes);
    if (!openClip(loop)) return endLoop();
    loop.clock.start(MillisNow(), 0);

    while (s.PlayerRun.load()) {
        const bool goOn = s.Paused.load() ? showPausedFrame(loop) : playNextFrame(loop);
        if (!goOn) break;
    }
    loop.ahead.stop();
    endLoop();
}

// Frame 0 with the play symbol marks the stopped player. It is drawn before PlayerThread clears, so a
// worker started next never has its first frames painted over.
void Player::endLoop() {
    m_lengthLearning = false;
    ShowFirstFrame();
    m_worker.finished();  // PlayerThread
    if (m_setup.callbacks.ended) m_setup.callbacks.ended();
}

// False (the examiner told, the player back at frame 0) for a file that cannot be opened.
bool Player::openClip(LoopState& loop) {
    PlayerState& s = *m_setup.state;
    if (!loop.decoder.open(loop.file)) {
        s.FrameCount = 0;
        Rewind(s, 0);
        message(PlayerMessage::kOpenFailed, loop.file);
        return false;
    }
    // A container that does not tell its length (a recording cut short by a crash has no duration and no
    // packet count in its header) gets it from the frames played: what was learned of this file before,
    // then every frame read, until the end of the file fixes it. The slider and the time strip follow
    // FrameCount, and the end marker applies once the length is known.
    const bool lengthTold = loop.decoder.frameCount() > 0;
    const LearnedLength known = learned(loop.file);
    s.FrameCount = lengthTold ? loop.decoder.frameCount() : known.frames;
    loop.lengthKnown = lengthTold || known.complete;
    m_lengthLearning = !loop.lengthKnown;
    return true;
}

// A turn while paused: the frame SeekFrame asks for is on screen with the play symbol, a still request
// is taken, and the worker waits for the next command. False when the file turned out to be damaged.
bool Player::showPausedFrame(LoopState& loop) {
    PlayerState& s = *m_setup.state;
    // Frames read ahead are dropped here, but they stay in the decoder's cache: pausing right after
    // them shows them without decoding again.
    loop.ahead.stop();
    const int lastFrame = std::max(s.FrameCount.load() - 1, 0);
    const int target = std::clamp(s.SeekFrame.load(), 0, lastFrame);
    const bool filter = interlaceOn();
    if (target != loop.shown.index) {
        switch (seekPausedFrame(loop, target, filter)) {
            case PausedSeek::kDone:
                break;
            case PausedSeek::kSuperseded:
                return true;
            case PausedSeek::kDamaged:
                return false;
        }
    } else if (!loop.shown.raw.empty() && (filter != loop.shown.filtered || !loop.shown.withSymbol)) {
        // The Interlace Filter changed, or the player was just paused on the frame it shows.
        showWithSymbol(loop, loop.shown.raw, filter);
    }
    s.PlayPosition = target;
    loop.seekPending = true;
    if (takeStillRequest() && !loop.shown.picture.empty()) saveStill(loop.file, loop.shown.picture, target);
    waitWhilePaused(target);
    return true;
}

// A jump, a step or a slider drag while paused: frame `target` decoded and shown.
Player::PausedSeek Player::seekPausedFrame(LoopState& loop, int target, bool filter) {
    const PlayerState& s = *m_setup.state;
    const Clock::time_point t0 = Clock::now();
    cv::Mat decoded;
    bool abandoned = false;
    const int requested = s.SeekFrame.load();
    const bool got = loop.decoder.frameAt(
        target, decoded,
        [&] { return !s.PlayerRun.load() || !s.Paused.load() || s.SeekFrame.load() != requested; },
        &abandoned);
    if (abandoned) return PausedSeek::kSuperseded;
    if (got) {
        m_seekNanosLast = NanosSince(t0);
        ++m_pausedShows;
        loop.anyFrame = true;
        loop.shown.raw = decoded;
        showWithSymbol(loop, decoded, filter);
    } else if (!loop.anyFrame) {
        // Not a single frame can be decoded: the file is damaged.
        message(PlayerMessage::kOpenFailed, loop.file);
        return PausedSeek::kDamaged;
    }
    // A frame the container promised but cannot deliver keeps the last picture on screen.
    loop.shown.index = target;
    loop.playNext = target + 1;
    return PausedSeek::kDone;
}

void Player::showWithSymbol(LoopState& loop, const cv::Mat& decoded, bool filter) {
    loop.shown.picture = Prepared(decoded, filter, loop.filterBuffers);
    loop.shown.filtered = filter;
    publish(loop.shown.picture, true);
    loop.shown.withSymbol = true;
}

// A turn while playing: the next frame, drawn when it is due. False when playing ends (the end of the
// file, a stop).
bool Player::playNextFrame(LoopState& loop) {
    if (loop.seekPending) {
        loop.clock.start(MillisNow(), loop.playNext);
        loop.seekPending = false;
    }

    // Decoded ahead on the reader's thread, so a slow frame does not make its turn late. Usually the
    // decoder's next frame; after a pause on a cached frame the first one may come from the cache or
    // be reached by a seek.
    if (!loop.ahead.running()) loop.ahead.start(loop.playNext);
    PlayerReadAhead::Frame next = loop.ahead.take();
    if (next.ok && next.index != loop.playNext) {
        // Not the frame this turn shows (cannot happen while only pauses move playNext): read afresh.
        loop.ahead.stop();
        return true;
    }
    if (!next.ok) {
        reachEndOfFile(loop);
        return false;
    }
    m_decodeNanos += next.decodeNanos;
    const cv::Mat decoded = std::move(next.frame);
    loop.anyFrame = true;
    if (loop.endReached) {
        // The frame after the end marker: pause on the start marker.
        loop.endReached = false;
        loop.ahead.stop();
        Rewind(*m_setup.state, m_setup.state->trimStartFrame());
        return true;
    }
    return playFrame(loop, decoded);
}

// End of file: back to the start marker when the end marker was passed, else to frame 0.
void Player::reachEndOfFile(LoopState& loop) {
    PlayerState& s = *m_setup.state;
    if (!loop.anyFrame) message(PlayerMessage::kOpenFailed, loop.file);
    // A container that did not tell its length has now shown it.
    if (!loop.lengthKnown && loop.playNext > 0) {
        s.FrameCount = loop.playNext;
        learn(loop.file, loop.playNext, true);
        loop.lengthKnown = true;
        m_lengthLearning = false;
    }
    Rewind(s, loop.endReached ? s.trimStartFrame() : 0);
}

// The frame this turn plays: the position moves on, and the frame is drawn on its turn unless it is the
// one at the end marker. False on a stop.
bool Player::playFrame(LoopState& loop, const cv::Mat& decoded) {
    PlayerState& s = *m_setup.state;
    loop.clock.frameCame(MillisNow());
    const int position = ++loop.playNext;
    if (!loop.lengthKnown && position > s.FrameCount.load()) {
        // Raised before the position, so the playhead never runs past the end of the slider.
        s.FrameCount = position;
        learn(loop.file, position, false);
    }
    s.PlayPosition = position;
    if (!s.PlayerRun.load()) return false;
    const cv::Mat frame = Prepared(decoded, interlaceOn(), loop.filterBuffers);
    const std::int64_t wait = waitForTurn(loop, position);

    // While the length is still being learned there is no end marker to stop at: the file plays to
    // its end.
    if (loop.lengthKnown && s.FrameCount.load() > 0 && position >= s.trimEndFrame())
        loop.endReached = true;  // the frame at the end marker is not drawn
    else
        drawPlayedFrame(loop, decoded, frame, position, wait <= 0);
    if (takeStillRequest()) saveStill(loop.file, frame, position);
    return true;
}

// Frame n after the clock started is due n x 33.3 ms later. A late frame is not waited for, and neither is
// a wait of 300 ms or more (the clock was restarted by a seek), so no backlog builds up. Returns how long
// the frame had to wait when its turn was looked at (0 or less: it was late).
std::int64_t Player::waitForTurn(const LoopState& loop, int position) {
    const std::int64_t due = loop.clock.due(position);
    const std::int64_t wait = due - MillisNow();
    if (wait >= 1 && wait <= 299) waitUntil(due);
    return wait;
}

void Player::drawPlayedFrame(LoopState& loop, const cv::Mat& decoded, const cv::Mat& frame, int position,
                             bool late) {
    if (late) ++m_lateFrames;
    ++m_framesDrawn;
    LoopState::Shown& shown = loop.shown;
    shown.raw = decoded;
    shown.picture = frame;
    shown.filtered = frame.data != decoded.data;
    shown.index = position - 1;
    shown.withSymbol = false;
    publish(shown.picture, false);
}

}  // namespace playback
