// The player on the main window: ending a live recording into playback, opening library captures,
// and the slider, time strip and picture that follow the player.
#include "shell/main_window.h"

#include <filesystem>

#include <QApplication>

#include "library/cell_widget.h"
#include "platform/message_box.h"
#include "playback/player_keys.h"
#include "playback/time_strip.h"
#include "playback/time_strip_text.h"
#include "storage/capture_names.h"

void CVistrel2Dlg::CreatePlayer() {
    playback::PlayerSetup setup;
    setup.settings = &m_state.settings;
    setup.state = &m_playerState;
    setup.stillRequest = &m_capture.StillRequest;
    setup.frameSlot = &m_frameSlot;
    auto& callbacks = setup.callbacks;
    callbacks.showMessage = [this](playback::PlayerMessage, const std::string& text) {
        // The worker goes on; the box is shown by the user interface thread when it gets there.
        QMetaObject::invokeMethod(
            this, [text] { platform::ShowMessage(QString::fromStdString(text)); }, Qt::QueuedConnection);
    };
    callbacks.appendCapture = [this](const std::string& path) { FileCapture(path); };
    callbacks.listDirty = [this] { m_state.view.listDirty = true; };
    m_player = std::make_unique<playback::Player>(std::move(setup));
    m_slider = std::make_unique<playback::SliderController>(m_playerState);

    library::NavigatorHooks hooks;
    hooks.mode = [this] { return displayMode(); };
    hooks.playbackFile = [this] { return m_playerState.playbackFile(); };
    hooks.stopPlayer = [this] { StopPlayer(); };
    hooks.openRecording = [this](const std::string& relativePath) { OpenCapture(relativePath); };
    hooks.togglePlay = [this] {
        if (displayMode() == screen::DisplayMode::Playback) m_player->TogglePlay();
    };
    hooks.setCursor = [this](Qt::CursorShape shape) { setCursor(shape); };
    m_navigator = std::make_unique<library::Navigator>(*m_views, *m_state.index, std::move(hooks));
}

void CVistrel2Dlg::StopPlayer() {
    if (!m_player) return;
    m_player->stop();
    m_player->join();
}

void CVistrel2Dlg::ResetPlayerState() {
    if (m_slider) m_slider->reset(m_layout.sliderWidth);
}

void CVistrel2Dlg::PlayLastRecording() {
    if (displayMode() != screen::DisplayMode::Live) return;
    EnterMode(screen::DisplayMode::Playback);
    StopWorkers();
    const std::string recording = m_capture.recordingFile();
    m_player->Load(recording);
    ResetPlayerState();
    FileRecording(recording);
    m_state.view.listDirty = true;
    m_player->ShowFirstFrame();
    DrawPlaybackStrips();
    m_player->Play();
}

// The recording's name is chosen before the camera and the writer are opened, so a loop that failed never
// made the file: only a recording on disk is listed.
void CVistrel2Dlg::FileRecording(const std::string& recording) {
    std::error_code error;
    if (recording.empty() || !std::filesystem::is_regular_file(recording, error)) return;
    FileCapture(recording);
}

void CVistrel2Dlg::EndRecordingToStills() {
    if (displayMode() == screen::DisplayMode::Live) {
        StopWorkers();
        const std::string recording = m_capture.recordingFile();
        m_player->Load(recording);
        ResetPlayerState();
        FileRecording(recording);
        m_player->ShowFirstFrame();
    }
    EnterMode(screen::DisplayMode::FourStills);
    m_views->ShowFourStills(screen::kAllPanes);
    m_state.view.listDirty = true;
}

void CVistrel2Dlg::OpenCapture(const std::string& relativePath) {
    if (!playback::OpensInPlayer(relativePath)) {
        m_state.index->SetSelectedCapture(relativePath);
        StopPlayer();
        m_views->ShowSingleStill(relativePath);
        return;
    }
    if (displayMode() == screen::DisplayMode::Playback) {
        StopPlayer();
    } else {
        EnterMode(screen::DisplayMode::Playback);
    }
    m_player->Open(m_state.index->SaveFolder() + relativePath);
    ResetPlayerState();
    DrawPlaybackStrips();
    m_state.view.listDirty = true;
}

void CVistrel2Dlg::ReplayLatestRecording() {
    const std::string recording = m_capture.recordingFile();
    if (!storage::CaptureExists(recording)) return;
    OpenCapture(storage::RelativePathOf(recording));
}

void CVistrel2Dlg::StopPlayerAndShowStills() {
    StopPlayer();
    EnterMode(screen::DisplayMode::FourStills);
    m_views->ShowFourStills(screen::kAllPanes);
}

void CVistrel2Dlg::DrawPlaybackStrips() {
    auto* slider = m_controls.as<library::CellWidget>(screen::id::SliderStrip);
    auto* timeStrip = m_controls.as<library::CellWidget>(screen::id::TimeStrip);
    if (slider == nullptr || timeStrip == nullptr) return;
    switch (displayMode()) {
        case screen::DisplayMode::Playback:
            m_slider->draw(*slider, m_controls.get(screen::id::Trim), m_layout.sliderWidth);
            m_slider->drawTime(*timeStrip, m_state.settings.SettingInt(storage::kCaptureFps));
            break;
        case screen::DisplayMode::Live:
            playback::DrawLiveTimeStrip(*timeStrip, m_capture.RecordingMillis.load(), m_layout.pictureWidth);
            m_recordingDot->setColor(playback::LiveDotLit(m_capture.RecordingMillis.load())
                                         ? playback::kRecordingDotLit
                                         : playback::kRecordingDotDim);
            break;
        default:
            break;
    }
}
