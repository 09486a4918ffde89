// The window's commands that save a clip or a capture under another name: the trim button and save as.
#include "shell/main_window.h"

#include "playback/slider_drag.h"
#include "playback/trim_save.h"
#include "storage/capture_fps.h"

void CVistrel2Dlg::TrimSave() {
    if (displayMode() != screen::DisplayMode::Playback) return;
    const playback::PlayerState& player = m_playback->state();
    const storage::Settings& settings = m_state.settings;
    playback::TrimSaveRequest request;
    request.playbackFile = m_playback->playbackFile();
    request.trimStart = player.TrimStart.load();
    request.trimEnd = player.TrimEnd.load();
    // The markers are counted on the slider they were set on, whatever size the window has now.
    request.sliderWidth = player.markerWidth();
    request.frameCount = player.FrameCount.load();
    request.fps = storage::CaptureFps(settings.SettingInt(storage::kCaptureFps));

    playback::TrimSaveHooks hooks;
    hooks.playerRunning = [this] { return m_playback->player().running(); };
    hooks.startPlayer = [this] { m_playback->Play(); };
    hooks.stopPlayer = [this] { m_playback->Stop(); };
    hooks.appendCapture = [this](const std::string& path) { m_library->FileCapture(path); };
    playback::TrimSave(this, request, hooks);
    DrawPlaybackStrips();
}

void CVistrel2Dlg::SaveAs() {
    const int cell = m_library->targetCell();
    std::string source;
    if (cell == playback::kTargetSlider) {
        // A press on the slider: the clip in the player.
        if (displayMode() == screen::DisplayMode::Playback) source = m_playback->playbackFile();
    } else if (cell >= 0 && !m_library->views().CellIsEmpty(cell)) {
        source = m_library->views().CellPath(cell);
    }
    if (source.empty()) return;
    playback::SaveAs(this, source, m_chooseSaveFile);
}
