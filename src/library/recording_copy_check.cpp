/*
 * Compares the frame counts of a recording and its copy on a worker job, where run() deletes the
 * copy before it returns any verdict but kSame.
 */
#include "library/recording_copy_check.h"

#include <filesystem>
#include <system_error>

#include "library/clip_frame_count.h"

namespace library {

bool RecordingCopyCheck::start(const std::string& original, const std::string& copy) {
    if (active()) return false;
    // Reset before the launch, because the worker writes the same field and could finish first.
    m_verdict = Verdict::kRunning;
    return launch([this, original, copy] { m_verdict = run(original, copy); });
}

RecordingCopyCheck::Verdict RecordingCopyCheck::run(const std::string& original, const std::string& copy) {
    if (m_started) m_started();
    const auto removeCopy = [&copy](Verdict verdict) {
        std::error_code error;
        std::filesystem::remove(copy, error);
        return verdict;
    };
    const int frames = stopRequested() ? 0 : ClipFrameCount(copy);
    if (stopRequested()) return removeCopy(Verdict::kCancelled);
    const int originalFrames = ClipFrameCount(original);
    if (stopRequested()) return removeCopy(Verdict::kCancelled);
    // Equal counts of 0 must not pass as a match.
    if (frames <= 0 || frames != originalFrames) return removeCopy(Verdict::kDiffers);
    return Verdict::kSame;
}

}  // namespace library
