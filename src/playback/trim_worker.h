#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/job.h"

namespace playback {

// What a copy of a recording is for.
enum class TrimKind {
    kRange,    // the frames between the trim markers, under the trimmed copy's name
    kRestamp,  // the whole recording with a new ID stamp on every frame, for the change of its ID
};

// One copy of a recording.
struct TrimJob {
    TrimKind kind = TrimKind::kRange;
    std::string source;  // full path of the recording read
    std::string target;  // full path of the clip written; an existing file of that name is never replaced
    int start = 0;       // the range's trim markers in slider pixels
    int end = 0;
    int sliderWidth = 0;  // pixels of the slider the markers were set on
    int id = 0;           // the ID the re-stamp paints
    // Both copies keep the recording's own rate and frame size. This is the frame-rate setting, taken by
    // the range copy only when the recording tells no rate (the re-stamp takes 30 then).
    int fps = 30;
    // The length the player learned of a recording whose container does not tell it (0: none known).
    int knownFrames = 0;
    // Called on the worker with the number of each frame just before it is encoded (tests hold the worker
    // there); empty in the program.
    std::function<void(int frame)> beforeEncode;

    bool restamp() const { return kind == TrimKind::kRestamp; }
};

enum class TrimOutcome {
    kRunning,           // not started, or not ended yet
    kCompleted,         // the target holds the whole range (or the whole recording) and is in place
    kCancelled,         // stopped on request; nothing was left behind
    kSourceUnreadable,  // the recording cannot be opened or has no frame where the range starts
    kTargetUnwritable,  // the writer cannot be opened, or the file stopped taking what was written
    kShort,             // the recording ended before the range did
    kTargetTaken,       // a file of the target's name appeared meanwhile; it was left alone
};

// The message for a copy that did not complete (empty for kCompleted, kCancelled and kRunning).
std::string TrimFailureText(TrimOutcome outcome, const TrimJob& job);

// The trim worker (and the re-stamp worker). It writes under a partial name beside the target and renames
// the file to the target only once every frame is in it, so neither a failure nor a crash in the middle
// leaves a half clip under a capture name; whatever it leaves unfinished it removes itself before it ends,
// so once join() returns nothing partial remains. Decoding runs on a second thread while this one encodes.
// It reports the frames written and the copy's total after every frame, and its end (platform::Job).
class TrimWorker : public platform::Job {
public:
    TrimWorker() = default;
    ~TrimWorker();  // cancels and joins

    // FramesWritten is 0 and the outcome kRunning before the thread exists, so nothing can see a
    // finished conversion before it began. False when a conversion runs already.
    bool start(const TrimJob& job);
    // cancel() stops the worker after the frame in hand; it removes its partial file before it ends.
    // running() (ConversionRunning) is set at start, cleared at the worker's end or by cancel(). join()
    // waits for the worker (it never waits for the user interface, so this always returns).

    // Frames written to the target so far.
    int framesWritten() const { return m_framesWritten.load(); }
    // Frames the copy is to hold once the recording is open (the range, or the recording's frame count);
    // 0 until then.
    int totalFrames() const { return m_totalFrames.load(); }
    // What became of the copy; kRunning until the worker has ended. Call join() first for the final value.
    TrimOutcome outcome() const { return m_outcome.load(); }

private:
    class Copy;
    friend class Copy;

    TrimOutcome run(const TrimJob& job);
    void wrote(int frames);

    std::atomic<int> m_framesWritten{0};
    std::atomic<int> m_totalFrames{0};
    std::atomic<TrimOutcome> m_outcome{TrimOutcome::kRunning};
};

}  // namespace playback
