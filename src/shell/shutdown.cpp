// The orderly end of the program: workers stopped, temporary recordings to the trash, settings written.
#include "shell/main_window.h"

#include <QApplication>

#include "platform/desktop.h"
#include "platform/message_box.h"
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
    StopPlayer();
}

void CVistrel2Dlg::OnDestroy() {
    m_destroyed = true;
    m_timer.stop();
    if (!m_state.index) return;  // start-up never got as far as the data file
    StopWorkers();
    StopPlayer();
    platform::QtDesktop desktop;
    // A recording still running at the end is discarded.
    if (displayMode() == screen::DisplayMode::Live) {
        const std::string recording = m_capture.recordingFile();
        if (storage::CaptureExists(recording)) storage::RecycleCapture(recording, desktop);
    }
    storage::DiscardTemporaryRecordings(*m_state.index, desktop);
    WriteSettings();
}

// Any thread: the capture is listed (in memory at least); a data file that cannot take it is reported once.
void CVistrel2Dlg::FileCapture(const std::string& fullPath) {
    m_state.index->AppendCapture(fullPath, m_state.view.currentId);
    if (!m_state.index->DataFileSaved()) ReportDataFileFailure();
}

void CVistrel2Dlg::ReportDataFileFailure() {
    if (m_dataFileFailureTold.exchange(true)) return;
    platform::ShowMessage(QString::fromStdString(m_state.paths.dataFile + " can't be written."));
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
