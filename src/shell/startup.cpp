// Start-up of the main window: folders, configuration, data file, controls and the first screen.
#include "shell/main_window.h"

#include <chrono>
#include <ctime>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "devices/camera_source_option.h"
#include "devices/frame_source.h"
#include "library/print_action.h"
#include "platform/data_folder.h"
#include "platform/message_box.h"
#include "shell/apply_mode.h"
#include "storage/capture_names.h"
#include "storage/folder_setting.h"
#include "storage/partial_cleanup.h"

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
    // A folder setting that is no path of this computer (a configuration file from a Windows installation)
    // is not used: the default stands in for this run and the setting keeps its value.
    const storage::UsableFolders folders = storage::ChooseUsableFolders(paths.dataFolder, m_state.settings);
    std::string saveFolder = folders.saveFolder;
    if (storage::IsIgnoredFolderSetting(m_state.settings.Get(storage::kSaveFolder))) {
        storage::CreateSaveFolders(saveFolder, CurrentYear());
    } else {
        storage::PrepareSaveFolders(paths.dataFolder, m_state.settings, CurrentYear());
        saveFolder = m_state.settings.Get(storage::kSaveFolder);  // an empty setting took the default
    }
    // What copies cut short by a kill or a power cut left behind (their partial files) goes, with a line
    // each on stderr; the one instance of the program is sure no copy of its own is running.
    storage::CleanUpLeftoverPartials(saveFolder, folders.backupFolder);

    library::RemoveOldWorkbooksAtStart(paths.dataFolder);
    m_library = new library::LibraryController(paths.dataFile, saveFolder, this);
    m_controls = shell::CreateControls(this);
    m_recordingDot = new shell::RecordingDot(this);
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
    // The examiner is asked for a patient ID as soon as the window is up.
    QTimer::singleShot(0, this, [this] { StartExamination(); });
    return true;
}
