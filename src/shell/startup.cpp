// Start-up of the main window: folders, configuration, data file, controls and the first screen.
#include "shell/main_window.h"

#include <chrono>
#include <ctime>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "platform/data_folder.h"
#include "platform/message_box.h"
#include "shell/apply_mode.h"
#include "storage/capture_names.h"

namespace {

int CurrentYear() {
    return storage::LocalCaptureTime(std::chrono::system_clock::now()).year;
}

}  // namespace

bool CVistrel2Dlg::OnInitDialog() {
    auto& paths = m_state.paths;
    platform::CreateFolder(paths.dataFolder);
    paths.configFile = paths.dataFolder + "Vistrel_config.ini";
    paths.dataFile = paths.dataFolder + "Vistrel_data.txt";
    paths.startDirectory = QDir::currentPath().toStdString();

    storage::LoadSettings(paths.configFile, m_state.settings);
    if (!m_state.settings.CaptureSizeValid()) {
        platform::ShowMessage(QString::fromStdString(storage::LoadConMessage(paths.configFile)));
        m_cancelled = true;
        m_destroyed = true;  // nothing to clean up and the damaged file must stay as it is
        return false;
    }
    storage::PrepareSaveFolders(paths.dataFolder, m_state.settings, CurrentYear());
    m_state.view.currentId = 0;

    m_state.index = std::make_unique<storage::FileIndex>(paths.dataFile, m_state.settings.Get(storage::kSaveFolder));
    m_controls = shell::CreateControls(this);
    CreateViews();
    ConnectCommands();
    // Fill the screen even where no window manager honours the maximised state (kiosk sessions).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    showMaximized();
    RunLayout();

    m_state.index->RebuildIndex();
    m_state.view.dateMatchCount = -1;
    m_state.view.lastSearchDate = -1;
    m_state.view.lastNewId = 0;

    qApp->installEventFilter(this);
    m_timer.start(100, this);
    EnterMode(shell::DisplayMode::FourStills);
    m_state.view.listDirty = true;
    DrawCountersAndId();
    // The examiner is asked for a patient ID as soon as the window is up.
    QTimer::singleShot(0, this, [this] { StartExamination(); });
    return true;
}
