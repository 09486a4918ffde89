// The window's commands that hand a clip from the examination or the library to the player.
#include "shell/main_window.h"

#include <filesystem>

#include "storage/capture_kinds.h"
#include "storage/capture_names.h"

// The examination's recording becomes the player's clip. Its name is chosen before the camera and the
// writer are opened, so a loop that failed never made the file: only a recording on disk is listed.
void CVistrel2Dlg::LoadRecording(bool showFirst) {
    m_examination->StopCapture();
    const std::string recording = m_examination->recordingFile();
    m_playback->Load(recording, false);
    m_playback->ResetSlider(m_layout.sliderWidth);
    std::error_code error;
    if (!recording.empty() && std::filesystem::is_regular_file(recording, error)) m_library->FileCapture(recording);
    if (showFirst) m_playback->player().ShowFirstFrame();
}

void CVistrel2Dlg::PlayLastRecording() {
    if (displayMode() != screen::DisplayMode::Live) return;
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
        m_library->index().SetSelectedCapture(relativePath);
        m_playback->Stop();
        m_library->views().ShowSingleStill(relativePath);
        return;
    }
    if (displayMode() == screen::DisplayMode::Playback) {
        m_playback->Stop();
    } else {
        EnterMode(screen::DisplayMode::Playback);
    }
    m_playback->Open(m_library->index().SaveFolder() + relativePath);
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
