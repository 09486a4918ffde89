#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <QBasicTimer>
#include <QWidget>

#include "archive/archive_link.h"

#include "capture/examination_controller.h"
#include "capture/frame_slot.h"
#include "dialogs/transfer_runner.h"
#include "library/change_id.h"
#include "library/compose_stills.h"
#include "library/library_controller.h"
#include "media/av_library_load.h"
#include "platform/guarded.h"
#include "playback/playback_controller.h"
#include "playback/save_as.h"
#include "screen/layout.h"
#include "shell/command_table.h"
#include "shell/controls.h"
#include "shell/options.h"
#include "shell/program_state.h"
#include "shell/recording_dot.h"

// The main window: one screen whose controls serve the live picture, playback and the library. Three
// controllers own the work and its state — the examination (keypad, capture loop, stills), the player
// (clip, slider) and the library (index, cells, counters, navigation, the change of ID); the window owns
// the controls, the layout, the display mode and the command table, and wires each command to the
// controllers: it asks the examiner, calls them and shows what came of it. Its files are main_window*.cpp.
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

    // The handlers below run through the command table (commands()), which enables each in the modes where
    // it can run; called directly they do not check the mode.

    // The examination start (the record button, F1, end of start-up) and the ID selection (the set-ID button),
    // outside Live.
    void StartExamination();
    // The rest of start-up, once the first keypad is on the screen or answered: the window held from drawing
    // until then is drawn, and the link to the archive opened. Once; later calls do nothing.
    void FinishStart();
    void SelectId();
    // The stop-and-show-stills button and F3 in Live: the recording ends and the four newest stills are shown.
    void EndRecordingToStills();
    // The stop button and F2 in Live (and the recording's length limit): the recording ends and plays from
    // its start. Live only.
    void PlayLastRecording();
    // A capture of the library by its relative path: a recording plays, a still is shown alone.
    void OpenCapture(const std::string& relativePath);
    // F2 in the still screens: the examination's recording plays again.
    void ReplayLatestRecording();
    // F3 outside Live: the player stops and the four newest stills are shown.
    void StopPlayerAndShowStills();
    // Enter, the still button and the foot switch: the capture loop takes the still in Live, the player in
    // Playback.
    void RequestStill();
    // The two deinterlace buttons, and Space in Live.
    void DeinterlaceOff();
    void DeinterlaceOn();
    void ToggleLiveInterlace();
    // The trim button in Playback: the range between the markers becomes a capture of its own (the whole
    // clip of a temporary recording: the recording kept under its permanent name). Playback only. The range
    // copy goes on after this returns, behind its dialog; it is listed when it has ended.
    void TrimSave();
    // Save as: the capture of the target cell (the slider: the player's clip) is copied, a recording as MP4,
    // to a file the examiner chooses outside the library. An MP4 export goes on after this returns, behind
    // its progress window, with the window taking no input until it has ended.
    void SaveAs();
    // The save dialog of SaveAs (tests answer it themselves).
    void SetSaveFileChooser(playback::SaveFileChooser chooser) { m_chooseSaveFile = std::move(chooser); }
    // Called on the worker as the check of a recording's copy in a change of ID begins (tests follow the
    // check with it; the program sets none).
    void SetCopyCheckStarted(std::function<void()> started) { m_copyCheckStarted = std::move(started); }
    // The menu button: the popup of the mode at the mouse pointer; the chosen item runs its command.
    void ShowMenuButtonPopup();
    // The general menu's commands (the backup button is the backup command too).
    void PrintStills(library::PrintLayout layout);
    void BackupCommand();
    void RestoreCommand();
    void ChooseBackupFolder();
    void ChooseSaveFolder();
    void EditReferenceNames();
    void OpenHelp();
    void ShowAbout();
    // The live menu's camera items: camera k becomes the setting and the capture loop starts again on it.
    // Live only.
    void SelectCamera(int k);
    // The cells' right-click menus (released at a point of the window) and their commands on TargetCell.
    void ShowCellMenu(QPoint pos);
    void DeleteCapture();
    void SearchByDate();
    // The change of ID of the target cell's capture; a recording's copy and check go on after this returns,
    // and idChangeEnded() follows.
    void ChangeId();
    // The date button: a date typed on the keypad lists that day's (month's, year's) captures.
    void DateSearch();
    // The reference button's menu of the categories.
    void ShowReferenceMenu();
    // The general menu's archive settings: taken, saved and the archive's link opened again with them.
    void ShowArchiveSettings();
    // The cell menus' "send to the archive again" on the target cell's capture.
    void SendToArchiveAgain();
    // The link to the clinic's archive; none when no archive is set.
    std::shared_ptr<archive::ArchiveLink> archiveLink() const { return m_archive.get(); }

    capture::ExaminationController& examination() { return *m_examination; }
    playback::PlaybackController& playback() { return *m_playback; }
    library::LibraryController& library() { return *m_library; }
    shell::ProgramState& state() { return m_state; }
    const shell::ControlTable& controls() const { return m_controls; }
    const shell::CommandTable& commands() const { return m_commands; }
    const screen::LayoutResult& layoutResult() const { return m_layout; }

    // Lays the window out for its current size and capture size.
    void RunLayout();
    // Sets the display mode and shows exactly that mode's controls.
    void EnterMode(screen::DisplayMode mode);
    screen::DisplayMode displayMode() const { return m_displayMode.load(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

signals:
    // A save as has ended (an MP4 export: after the export and its window), once per save as.
    void saveAsEnded(playback::SaveAsResult result);
    // A change of ID that was asked for (a new ID typed) has ended and its outcome was told, once per change.
    void idChangeEnded();

private:
    // The end of a change of ID: its outcome told, the player and the lists following the moved recording.
    void FollowIdChange(const library::IdChangeOutcome& outcome);
    void CreateControllers();
    void ConnectCommands();
    void DrawPlaybackStrips();
    void LoadRecording(bool showFirst);
    void ShowDeinterlaceChoice(bool on);
    void OnTimerTick();
    void ShowNewestFrame();
    void ShowPlaySymbol();
    void ShowChosenId();
    void StopWorkers();
    void RunCancelSteps();
    void OnDestroy();
    void WriteSettings();
    // Keeps the screen awake while the examination records and while a clip plays, released as soon as
    // neither does; run on every tick and whenever a worker starts or stops.
    void FollowKeepAwake();
    void CountDownCameraRestart();
    // The clinic's archive (main_window_archive.cpp).
    void OpenArchiveLink();
    void CloseArchiveLink();
    // A new capture (full path) is listed, and queued for the archive as part of the examination the clip
    // it was taken in or cut from began (full path, "" for none); on the worker that made it.
    void ListNewCapture(const std::string& fullPath, const std::string& clipPath);
    void QueueForArchive(const std::string& fullPath, const storage::CaptureTime& examinationStart);
    void FollowRefiled(const std::string& oldPath, const std::string& newPath);
    std::string ArchiveKeeps(const std::string& fullPath) const;
    void ShowArchiveStatus();
    // The line shows where there is room for it (under the picture: not over the four stills).
    void ShowArchiveStatusLine();

    shell::Options m_options;
    shell::ProgramState m_state;
    shell::ControlTable m_controls;
    shell::CommandTable m_commands;
    screen::LayoutResult m_layout{};
    std::atomic<screen::DisplayMode> m_displayMode{screen::DisplayMode::FourStills};
    // The newest frame of the capture loop or the player, for the picture.
    capture::FrameSlot m_frameSlot;
    std::atomic<bool> m_framePending{false};
    capture::ExaminationController* m_examination = nullptr;
    playback::PlaybackController* m_playback = nullptr;
    library::LibraryController* m_library = nullptr;
    shell::RecordingDot* m_recordingDot = nullptr;
    QBasicTimer m_timer;
    // Ticks of the timer, once the capture loop has ended after a camera change, before it starts again.
    int m_restartCountdown = 0;
    // The one backup or restore worker; it outlives the progress dialog.
    std::unique_ptr<dialogs::TransferRunner> m_transferRunner = std::make_unique<dialogs::TransferRunner>();
    bool m_cancelled = false;
    bool m_destroyed = false;
    playback::SaveFileChooser m_chooseSaveFile = playback::ChooseSaveFile;
    std::function<void()> m_copyCheckStarted;
    bool m_keptAwakeRecording = false;
    bool m_keptAwakePlaying = false;
    // Maps the media libraries while the examiner types the first patient ID.
    std::optional<media::AvLibraryPreload> m_mediaPreload;
    bool m_startFinished = false;
    // Read by the workers that list captures, replaced when the archive's settings change.
    platform::Guarded<std::shared_ptr<archive::ArchiveLink>> m_archive;
    class QLabel* m_archiveStatus = nullptr;
    std::atomic<bool> m_archiveStatusPending{false};
    std::atomic<bool> m_archiveFailureTold{false};
    int m_archiveStatusTicks = 0;
};
