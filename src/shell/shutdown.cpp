// The orderly end of the program: workers stopped, temporary recordings to the trash, settings written.
#include "shell/main_window.h"

#include <QApplication>

#include "platform/job.h"
#include "platform/message_box.h"
#include "platform/qt_desktop.h"
#include "storage/capture_names.h"
#include "storage/shutdown_cleanup.h"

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
    // A copy, export, backup or restore still going ends now, each after the step in hand.
    platform::Job::EndAllJobs();
}

void CVistrel2Dlg::OnDestroy() {
    m_destroyed = true;
    m_timer.stop();
    if (!m_library) return;  // start-up never got as far as the data file
    StopWorkers();
    platform::QtDesktop desktop;
    // A recording still running at the end is discarded.
    if (displayMode() == screen::DisplayMode::Live) {
        const std::string recording = m_examination->recordingFile();
        if (storage::CaptureExists(recording)) storage::RecycleCapture(recording, desktop);
    }
    storage::DiscardTemporaryRecordings(m_library->index(), desktop);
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
