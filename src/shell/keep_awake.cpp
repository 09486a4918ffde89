// The screen stays awake while the examination records and while a clip plays.
#include "shell/main_window.h"

#include "platform/sleep_inhibitor.h"

// Read from the workers' own flags on the interface thread, so every way a worker ends (a stop command,
// the loop giving up on its camera, the end of the clip, a pause) is followed in the order it happened.
void CVistrel2Dlg::FollowKeepAwake() {
    using Reason = platform::SleepInhibitor::Reason;
    const bool alive = !m_cancelled && !m_destroyed;
    const bool recording = alive && m_examination != nullptr && m_examination->running();
    const bool playing = alive && m_playback != nullptr && displayMode() == screen::DisplayMode::Playback &&
                         m_playback->player().running() && !m_playback->state().Paused.load();
    // A reason that begins is passed on before one that ends, so a recording handed to the player keeps
    // the screen awake without a gap.
    auto follow = [](bool now, bool& kept, Reason reason, bool begins) {
        if (now == kept || now != begins) return;
        kept = now;
        platform::KeepAwake(reason, now);
    };
    for (const bool begins : {true, false}) {
        follow(recording, m_keptAwakeRecording, Reason::kRecording, begins);
        follow(playing, m_keptAwakePlaying, Reason::kPlaying, begins);
    }
}
