#pragma once

#include <atomic>
#include <string>
#include <utility>

#include "platform/guarded.h"

namespace capture {

// What the user-interface thread and the capture thread share during an examination. Flags and numbers
// are atomics polled once per loop turn; the recording's path is text and sits behind a mutex.
class CaptureState {
public:
    // Set by the loop at its start; cleared by every command that ends the live examination and by the
    // loop at the length limit.
    std::atomic<bool> Capturing{false};
    // Set by Enter, the still button and the foot switch; taken by the loop.
    std::atomic<bool> StillRequest{false};
    // The patient ID stamped into frames and written into file names.
    std::atomic<int> CurrentId{0};
    // True while a capture thread is alive (the window restarts capture only when it is false).
    std::atomic<bool> CaptureThread{false};
    // Milliseconds since the first frame was shown; the recording-time readout.
    std::atomic<int> RecordingMillis{0};

    // Keeps its value after the loop ended, until the next loop starts.
    std::string recordingFile() const { return m_recordingFile.get(); }
    void setRecordingFile(std::string path) { m_recordingFile.set(std::move(path)); }

private:
    platform::Guarded<std::string> m_recordingFile;
};

}  // namespace capture
