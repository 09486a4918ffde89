#include "screen/command_modes.h"

namespace screen {

bool CommandEnabled(DisplayMode mode, Command command) {
    switch (command) {
        // The examination running in Live keeps its patient until it ends.
        case Command::StartExamination:
        case Command::SelectId:
            return mode != DisplayMode::Live;
        // Only Live has a recording to end and a camera to change.
        case Command::PlayLastRecording:
        case Command::SelectCamera1:
        case Command::SelectCamera2:
        case Command::SelectCamera3:
        case Command::SelectCamera4:
        case Command::SelectCamera5:
            return mode == DisplayMode::Live;
        // Only Playback has a clip on screen to play, step through and trim.
        case Command::TogglePlay:
        case Command::StepLeft:
        case Command::StepRight:
        case Command::StepUp:
        case Command::StepDown:
        case Command::TrimSave:
            return mode == DisplayMode::Playback;
        default:
            return true;
    }
}

}  // namespace screen
