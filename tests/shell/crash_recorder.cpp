// A stand-in for an examination that is killed: records the built-in test picture into a save folder
// through the program's own capture loop and never ends by itself. The test that starts it kills it with
// SIGKILL, exactly as a crash or a power cut would leave the recording.
//
// Usage: crash_recorder SAVE_FOLDER ID
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "capture/capture_session.h"
#include "capture/capture_state.h"
#include "capture/frame_slot.h"
#include "storage/settings.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_recorder SAVE_FOLDER ID\n");
        return 2;
    }
    storage::Settings settings;
    settings.Set(storage::kSaveFolder, argv[1]);
    capture::CaptureState state;
    state.CurrentId = std::atoi(argv[2]);
    capture::FrameSlot frameSlot;
    capture::CaptureSessionSetup setup;
    setup.settings = &settings;
    setup.state = &state;
    setup.frameSlot = &frameSlot;
    setup.cameraSource = devices::CameraSourceOption::FromText("pattern");
    capture::CaptureSession session(std::move(setup));
    session.start();
    bool told = false;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!told && state.RecordingMillis.load() > 0) {
            std::printf("%s\n", state.recordingFile().c_str());
            std::fflush(stdout);
            told = true;
        }
    }
}
