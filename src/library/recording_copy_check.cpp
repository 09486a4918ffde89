#include "library/recording_copy_check.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "library/clip_frame_count.h"

namespace library {

namespace {

std::mutex g_watchMutex;
std::function<void()> g_watch;

void Watch() {
    std::function<void()> watch;
    {
        std::lock_guard lock(g_watchMutex);
        watch = g_watch;
    }
    if (watch) watch();
}

}  // namespace

void SetCopyCheckWatch(std::function<void()> watch) {
    std::lock_guard lock(g_watchMutex);
    g_watch = std::move(watch);
}

bool RecordingCopyCheck::start(const std::string& original, const std::string& copy) {
    if (active()) return false;
    m_verdict = Verdict::kRunning;
    return launch([this, original, copy] { m_verdict = run(original, copy); });
}

RecordingCopyCheck::Verdict RecordingCopyCheck::run(const std::string& original, const std::string& copy) {
    Watch();
    const auto removeCopy = [&copy](Verdict verdict) {
        std::error_code error;
        std::filesystem::remove(copy, error);
        return verdict;
    };
    const int frames = stopRequested() ? 0 : ClipFrameCount(copy);
    if (stopRequested()) return removeCopy(Verdict::kCancelled);
    const int originalFrames = ClipFrameCount(original);
    if (stopRequested()) return removeCopy(Verdict::kCancelled);
    if (frames <= 0 || frames != originalFrames) return removeCopy(Verdict::kDiffers);
    return Verdict::kSame;
}

}  // namespace library
