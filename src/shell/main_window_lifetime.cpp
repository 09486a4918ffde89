// The main window's life: start-up (folders, configuration, data file, controls and the first screen), the
// screen kept awake while the examination records or a clip plays, and the orderly end (workers stopped,
// temporary recordings to the trash, settings written).
#include "shell/main_window.h"

#include <chrono>
#include <ctime>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "devices/camera_source_option.h"
#include "devices/frame_source.h"
#include "library/start_folders.h"
#include "platform/data_folder.h"
#include "platform/job.h"
#include "platform/message_box.h"
#include "platform/post_first.h"
#include "platform/sleep_inhibitor.h"
#include "shell/apply_mode.h"
#include "storage/capture_names.h"

namespace {

// Opens and releases each camera in turn, pausing after every one that answers, as drivers of some capture
// cards need a moment before the capture loop opens them again. The test picture and video files need no
// probe.
void ProbeCameras(const devices::CameraSourceOption& source) {
    if (source.kind != devices::CameraSourceOption::Kind::kCamera) return;
    for (int index = 0; index < 10; ++index) {
        auto camera = devices::OpenFrameSource(source, index, 640, 480, 30);
        if (!camera || !camera->isOpened()) break;
        camera->release();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

int CurrentYear() {
    return storage::LocalCaptureTime(std::chrono::system_clock::now()).year;
}

}  // namespace

bool CVistrel2Dlg::OnInitDialog() {
    ProbeCameras(devices::CameraSourceOption::FromText(m_options.cameraSource));

    auto& paths = m_state.paths;
    platform::CreateFolder(paths.dataFolder);
    paths.configFile = paths.dataFolder + "Vistrel_config.ini";
    paths.dataFile = paths.dataFolder + "Vistrel_data.txt";
    paths.startDirectory = QDir::currentPath().toStdString();

    if (storage::LoadSettings(paths.configFile, m_state.settings) == storage::LoadOutcome::kUnreadable) {
        // Running on defaults would file captures away from the clinic's save folder and write the
        // defaults over its configuration at the end: stop, and leave the file as it is.
        platform::ShowMessage(QString::fromStdString(paths.configFile + " can't be read."));
        m_cancelled = true;
        m_destroyed = true;
        return false;
    }
    if (!m_state.settings.CaptureSizeValid()) {
        platform::ShowMessage(QString::fromStdString(storage::LoadConMessage(paths.configFile)));
        m_cancelled = true;
        m_destroyed = true;  // nothing to clean up and the damaged file must stay as it is
        return false;
    }
    const library::StartFolders folders =
        library::PrepareStartFolders(paths.dataFolder, m_state.settings, CurrentYear());
    const std::string& saveFolder = folders.saveFolder;
    m_library = new library::LibraryController(paths.dataFile, saveFolder, this);
    m_controls = shell::CreateControls(this);
    m_recordingDot = new shell::RecordingDot(this);
    m_archiveStatus = new QLabel(this);
    m_archiveStatus->setObjectName(QStringLiteral("archiveStatus"));
    m_archiveStatus->setTextFormat(Qt::PlainText);
    m_archiveStatus->hide();
    CreateControllers();
    m_examination->SetSaveFolder(saveFolder);
    ConnectCommands();
    // Fill the screen even where no window manager honours the maximised state (kiosk sessions).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    showMaximized();
    RunLayout();

    m_library->RebuildIndex();
    // A termination request while the data file's message was open has ended the window: start no further.
    if (m_cancelled) return false;

    qApp->installEventFilter(this);
    m_timer.start(100, this);
    EnterMode(screen::DisplayMode::FourStills);
    m_library->MarkListChanged();
    m_library->DrawCountersAndId();
    // Told before the keypad opens, so the box never sits under it.
    for (const std::string& message : folders.messages)
        platform::ShowMessage(QString::fromStdString(message));
    if (m_cancelled) return false;  // ended while a notice was open: no keypad
    // The examiner is asked for a patient ID as soon as the window is up, ahead of the panes' first redraw.
    // The keypad is the first picture needed: the screen-sized window is drawn behind it once it is on the
    // screen, and the archive's files are opened then (FinishStart).
    setUpdatesEnabled(false);
    platform::PostFirst(this, [this] { m_commands.trigger(screen::Command::StartExamination); });
    return true;
}

void CVistrel2Dlg::FinishStart() {
    if (m_startFinished || m_cancelled) return;
    m_startFinished = true;
    // Drawing turned back on does not by itself draw what was held while the window was first exposed.
    setUpdatesEnabled(true);
    repaint();
    // No capture can be listed before the first keypad is answered, so none misses the archive.
    OpenArchiveLink();
}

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

void CVistrel2Dlg::CancelCommand() {
    // The close request runs the Cancel steps in closeEvent, whichever way it was asked for.
    close();
}

void CVistrel2Dlg::TerminationRequested() {
    platform::EndMessages();
    CancelCommand();
    // The window may never have been shown (a signal during start-up), so its closing alone need not end
    // the event loop.
    QCoreApplication::quit();
}

void CVistrel2Dlg::RunCancelSteps() {
    if (m_cancelled) return;
    m_cancelled = true;
    m_timer.stop();
    // A keypad or message box open over the window is answered with Cancel first.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == this || !modal->close()) break;
    }
    StopWorkers();
    CloseArchiveLink();
    // A copy, export, backup or restore still going ends now, each after the step in hand.
    platform::Job::EndAllJobs();
}

void CVistrel2Dlg::OnDestroy() {
    m_destroyed = true;
    m_timer.stop();
    if (!m_library) return;  // start-up never got as far as the data file
    StopWorkers();
    CloseArchiveLink();
    // A recording still running at the end is discarded.
    if (displayMode() == screen::DisplayMode::Live) m_examination->DiscardRecording();
    m_library->DiscardTemporaryRecordings();
    WriteSettings();
    m_examination->StopFootSwitch();
}

void CVistrel2Dlg::WriteSettings() {
    const std::string& configFile = m_state.paths.configFile;
    if (!storage::SaveSettings(configFile, m_state.settings)) {
        platform::ShowMessage(QString::fromStdString(configFile + " can't be written."));
    }
    if (!m_state.settings.CaptureSizeValid()) {
        platform::ShowMessage(QString::fromStdString(storage::SaveConMessage(configFile)));
    }
}
