// The window's commands that hand a clip from the examination or the library to the player, and those that
// save a clip or a capture under another name: the trim button and save as.
#include "shell/main_window.h"

#include <QPointer>

#include "playback/save_as_source.h"
#include "playback/trim_save.h"
#include "storage/capture_fps.h"
#include "storage/capture_kinds.h"
#include "storage/capture_names.h"

// The examination's recording becomes the player's clip. Its name is chosen before the camera and the
// writer are opened, so a loop that failed never made the file: only a recording on disk is listed.
void CVistrel2Dlg::LoadRecording(bool showFirst) {
    m_examination->StopCapture();
    const std::string recording = m_examination->recordingFile();
    m_playback->Load(recording, false);
    m_playback->ResetSlider(m_layout.sliderWidth);
    if (m_examination->recordingOnDisk()) m_library->FileCapture(recording);
    if (showFirst) m_playback->player().ShowFirstFrame();
}

void CVistrel2Dlg::PlayLastRecording() {
    m_examination->StopFootSwitch();
    EnterMode(screen::DisplayMode::Playback);
    LoadRecording(true);
    DrawPlaybackStrips();
    m_playback->Play();
}

void CVistrel2Dlg::EndRecordingToStills() {
    if (displayMode() == screen::DisplayMode::Live) LoadRecording(true);
    EnterMode(screen::DisplayMode::FourStills);
    m_library->views().ShowFourStills(screen::kAllPanes);
    m_library->MarkListChanged();
}

void CVistrel2Dlg::OpenCapture(const std::string& relativePath) {
    if (!storage::OpensInPlayer(relativePath)) {
        m_playback->Stop();
        m_library->ShowStillAlone(relativePath);
        return;
    }
    if (displayMode() == screen::DisplayMode::Playback) {
        m_playback->Stop();
    } else {
        EnterMode(screen::DisplayMode::Playback);
    }
    m_playback->Open(m_library->saveFolder() + relativePath);
    m_playback->ResetSlider(m_layout.sliderWidth);
    DrawPlaybackStrips();
    m_library->MarkListChanged();
}

void CVistrel2Dlg::ReplayLatestRecording() {
    const std::string recording = m_examination->recordingFile();
    if (!storage::CaptureExists(recording)) return;
    OpenCapture(storage::RelativePathOf(recording));
}

void CVistrel2Dlg::StopPlayerAndShowStills() {
    m_playback->Stop();
    EnterMode(screen::DisplayMode::FourStills);
    m_library->views().ShowFourStills(screen::kAllPanes);
}

void CVistrel2Dlg::TrimSave() {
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
    hooks.appendCapture = [this, clip = m_playback->playbackFile()](const std::string& path) {
        ListNewCapture(path, clip);
    };
    // A range copy goes on behind its dialog after this returns; the strips follow its end.
    playback::TrimSave(this, request, hooks, [this](playback::TrimSaveResult) { DrawPlaybackStrips(); });
}

void CVistrel2Dlg::SaveAs() {
    const std::string source = playback::SaveAsSource(m_library->targetCell(), displayMode(),
                                                      m_playback->playbackFile(), m_library->views());
    if (source.empty()) return;
    playback::SaveAs(this, source, m_chooseSaveFile,
                     [window = QPointer<CVistrel2Dlg>(this)](playback::SaveAsResult result) {
                         if (window) emit window->saveAsEnded(result);
                     });
}
