#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "platform/job.h"

namespace library {

// The check of a recording's re-stamped copy before it takes the recording's place in a change of ID: the
// copy's frames against the original's, as their containers count them (ClipFrameCount), on a worker of
// its own (platform::Job), so a long recording never holds up the window. A copy that fails the check,
// and one whose check was cancelled, is removed before the job ends; nothing else is touched.
class RecordingCopyCheck : public platform::Job {
public:
    enum class Verdict {
        kRunning,    // not started, or not ended yet
        kSame,       // the copy holds as many frames as the original (and at least one): it may be filed
        kDiffers,    // the copy is short or unreadable; it was removed
        kCancelled,  // stopped on request; the copy was removed
    };

    // Called on the check's own thread as it begins, before the copy is read; may be empty (the program
    // passes none: tests follow the check with it).
    using Started = std::function<void()>;

    explicit RecordingCopyCheck(Started started = {}) : m_started(std::move(started)) {}
    ~RecordingCopyCheck() override { end(); }

    // False when a check runs already.
    bool start(const std::string& original, const std::string& copy);
    // After join(): what the check found.
    Verdict verdict() const { return m_verdict.load(); }

private:
    Verdict run(const std::string& original, const std::string& copy);

    const Started m_started;
    std::atomic<Verdict> m_verdict{Verdict::kRunning};
};

}  // namespace library
