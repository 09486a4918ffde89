#pragma once

#include <atomic>
#include <memory>

#include <QBasicTimer>
#include <QWidget>

#include "capture/capture_session.h"
#include "capture/capture_state.h"
#include "capture/frame_slot.h"
#include "library/counters.h"
#include "library/navigation.h"
#include "library/views.h"
#include "playback/player.h"
#include "playback/player_state.h"
#include "playback/slider_controller.h"
#include "shell/command_table.h"
#include "shell/controls.h"
#include "screen/layout.h"
#include "shell/options.h"
#include "shell/program_state.h"
#include "shell/recording_dot.h"

namespace dialogs {
class CGetNewID;
}

// The main window: one screen whose controls serve the live picture, playback and the library. It owns the
// program's state and wires commands to the subsystems that carry them out.
class CVistrel2Dlg : public QWidget {
    Q_OBJECT
public:
    CVistrel2Dlg(shell::Options options, std::string dataFolder, QWidget* parent = nullptr);
    ~CVistrel2Dlg() override;

    // Prepares folders, settings and the data file and shows the window. False when the program must end at
    // once (a damaged configuration file, after its message). The examination start follows from the event
    // loop, so the keypad opens as soon as the window is up.
    bool OnInitDialog();

    // The Cancel command: stops the workers, then closes the window in order.
    void CancelCommand();
    // SIGTERM or SIGINT: nobody may be there to answer a box, so open boxes and keypads are closed, the
    // Cancel steps run and the event loop ends, in whatever state the program is.
    void TerminationRequested();

    // The examination start (button 1049, F1, end of start-up) and the ID selection (button 1034).
    void StartExamination();
    void SelectId();
    // Button 1009 and F3 in Live: the recording ends and the four newest stills are shown.
    void EndRecordingToStills();
    // Button 1007 and F2 in Live (and the recording's length limit): the recording ends and plays from
    // its start.
    void PlayLastRecording();
    // A capture of the library by its relative path: a recording plays, a still is shown alone.
    void OpenCapture(const std::string& relativePath);
    // F2 in the still screens: the examination's recording plays again.
    void ReplayLatestRecording();
    // F3 outside Live: the player stops and the four newest stills are shown.
    void StopPlayerAndShowStills();
    // Enter, button 1046 and the foot switch.
    void RequestStill();
    // Buttons 1048 and 1060, and Space in Live.
    void DeinterlaceOff();
    void DeinterlaceOn();
    void ToggleLiveInterlace();
    // Space and the arrows in Playback.
    void TogglePlay();
    void StepLeft();
    void StepRight();
    void StepUp();
    void StepDown();

    shell::ProgramState& state() { return m_state; }
    capture::CaptureState& captureState() { return m_capture; }
    playback::PlayerState& playerState() { return m_playerState; }
    const shell::ControlTable& controls() const { return m_controls; }
    const screen::LayoutResult& layoutResult() const { return m_layout; }
    library::LibraryViews& views() { return *m_views; }

    // Lays the window out for its current size and capture size.
    void RunLayout();
    // Sets the display mode and shows exactly that mode's controls.
    void EnterMode(screen::DisplayMode mode);
    screen::DisplayMode displayMode() const { return m_state.view.displayMode; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void ConnectCommands();
    void CreateViews();
    void CreatePlayer();
    void DrawPlaybackStrips();
    void StopPlayer();
    void FileRecording(const std::string& recording);
    void FileCapture(const std::string& fullPath);
    void ReportDataFileFailure();
    void ResetPlayerState();
    void ShowDeinterlaceChoice(bool on);
    void OnTimerTick();
    void RedrawViews(bool withThumbnails);
    void DrawCountersAndId();
    void ShowNewestFrame();
    void ShowPlaySymbol();
    void PrepareIdKeypad(dialogs::CGetNewID& keypad, int choice);
    void ShowChosenId();
    void StartCaptureLoop();
    void StopWorkers();
    void RunCancelSteps();
    void OnDestroy();
    void WriteSettings();

    shell::Options m_options;
    shell::ProgramState m_state;
    shell::ControlTable m_controls;
    shell::CommandTable m_commands;
    screen::LayoutResult m_layout{};
    std::unique_ptr<library::LibraryViews> m_views;
    library::CounterSurfaces m_counters;
    capture::CaptureState m_capture;
    capture::FrameSlot m_frameSlot;
    std::unique_ptr<capture::CaptureSession> m_session;
    playback::PlayerState m_playerState;
    std::unique_ptr<playback::Player> m_player;
    std::unique_ptr<playback::SliderController> m_slider;
    std::unique_ptr<library::Navigator> m_navigator;
    shell::RecordingDot* m_recordingDot = nullptr;
    std::atomic<bool> m_framePending{false};
    std::atomic<bool> m_dataFileFailureTold{false};
    QBasicTimer m_timer;
    bool m_cancelled = false;
    bool m_destroyed = false;
};
