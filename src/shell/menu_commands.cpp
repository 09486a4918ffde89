// The commands behind the menu button: printing, backup and restore, the settings, help, the about box
// and the choice of camera.
#include "shell/main_window.h"

#include <QDate>

#include "dialogs/about_dialog.h"
#include "dialogs/help_action.h"
#include "dialogs/settings_commands.h"
#include "dialogs/transfer_commands.h"
#include "library/print_action.h"
#include "storage/capture_names.h"
#include "storage/folder_setting.h"

namespace {

// Timer ticks between the end of the interrupted capture loop and the start of the new one.
constexpr int kRestartCountdown = 3;

}  // namespace

void CVistrel2Dlg::PrintStills(library::PrintLayout layout) {
    library::RunPrintCommand(layout, m_state.paths.dataFolder, m_library->index().SaveFolder(),
                             m_library->index().Snapshot().fourStillList);
}

namespace {

dialogs::TransferContext TransferContextOf(CVistrel2Dlg& window, dialogs::TransferRunner& runner) {
    dialogs::TransferContext context;
    context.parent = &window;
    context.runner = &runner;
    library::LibraryController& library = window.library();
    context.saveFolder = library.index().SaveFolder();
    // A backup folder of another system (a Windows path copied in) counts as none set.
    context.backupFolder = storage::UsableBackupFolder(window.state().settings.Get(storage::kBackupFolder));
    context.dataFolder = window.state().paths.dataFolder;
    context.dataLines = [&library] { return library.index().DataLines(); };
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

// A new save folder is used at once by everything: the folder and its year folder are made, and the
// library is read from it as at start-up, so the lists never name captures of one folder while new
// captures go to the other.
void CVistrel2Dlg::ChooseSaveFolder() {
    const dialogs::SettingChange change =
        dialogs::ChooseSaveFolder(this, m_state.settings, m_state.paths.configFile);
    if (change != dialogs::SettingChange::kChanged && change != dialogs::SettingChange::kNotSaved) return;
    storage::PrepareSaveFolders(m_state.paths.dataFolder, m_state.settings, QDate::currentDate().year());
    const std::string saveFolder = m_state.settings.Get(storage::kSaveFolder);
    m_library->index().SetSaveFolder(saveFolder);
    m_examination->SetSaveFolder(saveFolder);
    m_library->RebuildIndex();
    m_library->ShowPatient(m_library->currentId(), true);
    m_library->MarkListChanged();
    m_library->DrawCountersAndId();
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
    if (displayMode() != screen::DisplayMode::Live || m_cancelled) return;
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
