// What each key does in each display mode of the main window.
#include <gtest/gtest.h>

#include "screen/key_table.h"

namespace {

using screen::Command;
using screen::DisplayMode;
using screen::Key;

constexpr DisplayMode kLive = DisplayMode::Live, kPlayback = DisplayMode::Playback,
                      kFour = DisplayMode::FourStills, kSingle = DisplayMode::SingleStill;

// One key with its expected command in each of the four modes. The commands share one type, so two
// values in the wrong order would still compile; keep to the order of the fields.
struct Row {
    const char* sentence;
    Key key;
    Command live, playback, fourStills, singleStill;
};

// PassOn and None are different answers: PassOn hands the key to the focused control, None uses it
// up without effect. Enter is therefore PassOn in the still screens, while Space is None there. F1
// maps to the same command in all modes, even in Live, because the table does not know whether an
// examination is running.
const Row kRows[] = {
    {"Enter takes a still from the camera or the shown frame, and is left to the controls elsewhere",
     Key::Enter, Command::RequestStill, Command::RequestStill, Command::PassOn, Command::PassOn},
    {"Space switches the interlace filter live and pauses or resumes playback", Key::Space,
     Command::ToggleLiveInterlace, Command::TogglePlay, Command::None, Command::None},
    {"the arrows step the player and do nothing elsewhere", Key::Left, Command::None, Command::StepLeft,
     Command::None, Command::None},
    {"right arrow", Key::Right, Command::None, Command::StepRight, Command::None, Command::None},
    {"up arrow", Key::Up, Command::None, Command::StepUp, Command::None, Command::None},
    {"down arrow", Key::Down, Command::None, Command::StepDown, Command::None, Command::None},
    {"Escape never closes the window", Key::Escape, Command::None, Command::None, Command::None,
     Command::None},
    {"Backspace never leaves a screen", Key::Backspace, Command::None, Command::None, Command::None,
     Command::None},
    {"F1 starts an examination (the command itself refuses while one runs)", Key::F1,
     Command::StartExamination, Command::StartExamination, Command::StartExamination,
     Command::StartExamination},
    {"F2 ends the recording into playback, replays it from the still screens", Key::F2,
     Command::PlayLastRecording, Command::None, Command::ReplayLatestRecording,
     Command::ReplayLatestRecording},
    {"F3 ends the recording into the four stills, and stops the player or leaves the single view", Key::F3,
     Command::EndRecordingToStills, Command::StopPlayerAndShowStills, Command::None,
     Command::StopPlayerAndShowStills},
    {"every other key goes on to the focused control", Key::Other, Command::PassOn, Command::PassOn,
     Command::PassOn, Command::PassOn},
};

// Twelve rows in four modes make 48 lookups. Each depends on the mode and key alone, so the order
// of the rows does not matter.
TEST(KeyTable, EachKeyInEachMode) {
    for (const Row& row : kRows) {
        // All rows share the same four checks, so the sentence is what tells which key failed.
        // EXPECT lets the loop go on, and one run lists every wrong entry.
        SCOPED_TRACE(row.sentence);
        EXPECT_EQ(screen::CommandForKey(kLive, row.key), row.live);
        EXPECT_EQ(screen::CommandForKey(kPlayback, row.key), row.playback);
        EXPECT_EQ(screen::CommandForKey(kFour, row.key), row.fourStills);
        EXPECT_EQ(screen::CommandForKey(kSingle, row.key), row.singleStill);
    }
}

}  // namespace
