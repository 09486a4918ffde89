// The menu button and its commands: the general popup outside Live, the live popup with the cameras in
// Live, and behind them printing, backup and restore, the settings, help, the about box and the choice of
// camera. The chosen item runs its command through the command table once the popup has closed.
#include "shell/main_window.h"

#include <QCursor>
#include <QDate>

#include "devices/camera_list.h"
#include "dialogs/about_dialog.h"
#include "dialogs/help_action.h"
#include "dialogs/settings_commands.h"
#include "dialogs/transfer_commands.h"
#include "library/print_action.h"
#include "screen/menu_tables.h"
#include "shell/popup_menu.h"
#include "storage/folder_setting.h"

namespace {

// Timer ticks between the end of the interrupted capture loop and the start of the new one.
constexpr int kRestartCountdown = 3;

}  // namespace

void CVistrel2Dlg::ShowMenuButtonPopup() {
    const screen::DisplayMode mode = displayMode();
    // The camera list is read afresh each time the live popup opens.
    std::vector<std::string> cameraNames;
    if (mode == screen::DisplayMode::Live) cameraNames = devices::ListCameraNames(m_examination->cameraSource());
    const std::vector<screen::MenuItem> items =
        screen::MenuButtonItems(mode, m_state.settings.Get(storage::kInterlaceFilter), cameraNames,
                                m_state.settings.SettingInt(storage::kCameraNumber));
    if (items.empty()) return;

    const QString name = QStringLiteral("menu%1").arg(mode == screen::DisplayMode::Live ? screen::kLiveMenu
                                                                                          : screen::kGeneralMenu);
    const screen::Command chosen = shell::ExecPopup(this, items, name, QCursor::pos(), m_commands);
    if (chosen == screen::Command::None || m_cancelled) return;
    m_commands.trigger(chosen);
}

void CVistrel2Dlg::PrintStills(library::PrintLayout layout) {
    library::RunPrintCommand(layout, m_state.paths.dataFolder, m_library->saveFolder(), m_library->fourStills());
}

namespace {

dialogs::TransferContext TransferContextOf(CVistrel2Dlg& window, dialogs::TransferRunner& runner) {
    dialogs::TransferContext context;
    context.parent = &window;
    context.runner = &runner;
    library::LibraryController& library = window.library();
    context.saveFolder = library.saveFolder();
    // A backup folder of another system (a Windows path copied in) counts as none set.
    context.backupFolder = storage::UsableBackupFolder(window.state().settings.Get(storage::kBackupFolder));
    context.dataFolder = window.state().paths.dataFolder;
    context.dataLines = [&library] { return library.dataLines(); };
    // On the worker thread; the capture is listed at least in memory (a data file that cannot take it
    // is told by the library).
    context.fileCapture = [&library](const std::string& fullPath) {
        library.FileCapture(fullPath);
        return true;
    };
    context.clientWidth = window.width();
    context.clientHeight = window.height();
    return context;
}

}  // namespace

void CVistrel2Dlg::BackupCommand() {
    dialogs::RunBackupCommand(TransferContextOf(*this, *m_transferRunner));
}

void CVistrel2Dlg::RestoreCommand() {
    dialogs::RunRestoreCommand(TransferContextOf(*this, *m_transferRunner));
}

void CVistrel2Dlg::ChooseBackupFolder() {
    dialogs::ChooseBackupFolder(this, m_state.settings, m_state.paths.configFile);
}

// A new save folder is used at once by everything: the library's lists and the capture loop's files.
void CVistrel2Dlg::ChooseSaveFolder() {
    const dialogs::SettingChange change =
        dialogs::ChooseSaveFolder(this, m_state.settings, m_state.paths.configFile);
    if (change != dialogs::SettingChange::kChanged && change != dialogs::SettingChange::kNotSaved) return;
    m_examination->SetSaveFolder(
        m_library->UseNewSaveFolder(m_state.paths.dataFolder, m_state.settings, QDate::currentDate().year()));
    // The archive takes its captures from the new folder.
    if (m_archive.get()) OpenArchiveLink();
}

void CVistrel2Dlg::EditReferenceNames() {
    dialogs::EditReferenceNames(this, m_state.settings, m_state.paths.configFile);
}

void CVistrel2Dlg::OpenHelp() {
    dialogs::OpenHelp(m_state.paths.startDirectory);
}

void CVistrel2Dlg::ShowAbout() {
    dialogs::CAboutDlg about(this);
    about.exec();
}

// The running recording is interrupted; the timer starts the loop again once it has ended.
void CVistrel2Dlg::SelectCamera(int k) {
    if (m_cancelled) return;
    m_examination->SelectCamera(k);
    m_playback->ResetSlider(m_layout.sliderWidth);
    m_restartCountdown = kRestartCountdown;
}

void CVistrel2Dlg::CountDownCameraRestart() {
    // Leaving Live ends the wait: no loop is started outside an examination.
    if (displayMode() != screen::DisplayMode::Live) m_restartCountdown = 0;
    if (m_restartCountdown == 0 || m_examination->running()) return;
    if (--m_restartCountdown == 0) m_examination->RestartCapture();
}
