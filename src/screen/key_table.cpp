/*
 * Turns a key into a command from the display mode alone, with no state. The two "nothing" answers
 * differ: None swallows the key, while PassOn hands it to the focused control.
 */
#include "screen/key_table.h"

namespace screen {

Command CommandForKey(DisplayMode mode, Key key) {
    const bool live = mode == DisplayMode::Live;
    const bool playback = mode == DisplayMode::Playback;
    switch (key) {
        case Key::Enter:
            // The still comes from the camera in Live and from the shown frame in Playback.
            return live || playback ? Command::RequestStill : Command::PassOn;
        case Key::Space:
            // Outside Live and Playback the key is swallowed, so Space cannot press a focused
            // button there.
            return live ? Command::ToggleLiveInterlace : playback ? Command::TogglePlay : Command::None;
        case Key::Left:
            return playback ? Command::StepLeft : Command::None;
        case Key::Right:
            return playback ? Command::StepRight : Command::None;
        case Key::Up:
            return playback ? Command::StepUp : Command::None;
        case Key::Down:
            return playback ? Command::StepDown : Command::None;
        case Key::Backspace:
        case Key::Escape:
            // Escape never closes the window, Backspace never leaves a screen.
            return Command::None;
        case Key::F1:
            // The mode is not tested here; CommandEnabled is what answers false for this command
            // in Live.
            return Command::StartExamination;
        case Key::F2:
            // Playback swallows F2; every mode other than Live and Playback replays the latest
            // recording.
            return live       ? Command::PlayLastRecording
                   : playback ? Command::None
                              : Command::ReplayLatestRecording;
        case Key::F3:
            if (live) return Command::EndRecordingToStills;
            return playback || mode == DisplayMode::SingleStill ? Command::StopPlayerAndShowStills
                                                                : Command::None;
        case Key::Other:
            break;
    }
    // Reached through Key::Other, since each named key returns above.
    return Command::PassOn;
}

}  // namespace screen
