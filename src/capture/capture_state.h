#pragma once

#include <atomic>
#include <string>
#include <utility>

#include "platform/worker_shared.h"

namespace capture {

// What the user-interface thread and the capture thread share during an examination: the capture
// thread's run flag (Capturing), its life (CaptureThread) and its file (the recording), and the numbers
// and requests polled once per loop turn.
class CaptureState : public platform::WorkerShared {
public:
    // Set by the loop at its start; cleared by every command that ends the live examination and by the
    // loop at the length limit.
    std::atomic<bool>& Capturing = run;
    // Set by Enter, the still button and the foot switch; taken by the loop.
    std::atomic<bool> StillRequest{false};
    // The patient ID stamped into frames and written into file names.
    std::atomic<int> CurrentId{0};
    // True while a capture thread is alive (the window restarts capture only when it is false).
    std::atomic<bool>& CaptureThread = alive;
    // Milliseconds since the first frame was shown; the recording-time readout.
    std::atomic<int> RecordingMillis{0};

    // Keeps its value after the loop ended, until the next loop starts.
    std::string recordingFile() const { return file(); }
    void setRecordingFile(std::string path) { setFile(std::move(path)); }
};

}  // namespace capture
