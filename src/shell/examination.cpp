// The examination: choosing the patient, the live capture with its recording, and ending it.
#include "shell/main_window.h"

#include <QApplication>
#include <QTimer>

#include "capture/examination_id_history.h"
#include "dialogs/keypad_get_new_id.h"
#include "platform/message_box.h"

// The ID keypad over the window: preset with the current ID and offering the ID history.
void CVistrel2Dlg::PrepareIdKeypad(dialogs::CGetNewID& keypad, int choice) {
    keypad.EnteredId = m_state.view.currentId;
    keypad.KeypadChoice = choice;
    keypad.IdHistory = m_state.settings.Get(storage::kIdHistory);
    keypad.ClientWidth = width();
    keypad.ClientHeight = height();
}

// After a patient was chosen: the views follow, and the ID goes to the front of the history.
void CVistrel2Dlg::ShowChosenId() {
    m_state.view.listDirty = true;
    m_state.settings.Set(storage::kIdHistory,
                         capture::RememberId(m_state.settings.Get(storage::kIdHistory),
                                             capture::EightDigitId(m_state.view.currentId)));
    DrawCountersAndId();
    update();
}

void CVistrel2Dlg::StartExamination() {
    if (m_cancelled || displayMode() == screen::DisplayMode::Live)
        return;  // an examination is already running
    StopWorkers();
    StopPlayer();
    ResetPlayerState();

    dialogs::CGetNewID keypad(this);
    PrepareIdKeypad(keypad, 0);
    const bool ok = keypad.exec() == QDialog::Accepted;
    if (m_cancelled) return;  // the program was ended while the keypad was open

    if (ok) {
        m_state.view.currentId = keypad.EnteredId % 100000000;
        m_state.index->QueryId(m_state.view.currentId, true);
        EnterMode(screen::DisplayMode::Live);
        StartCaptureLoop();
    } else if (keypad.EnteredId == 0) {
        update();
        return;
    } else {
        m_state.view.currentId = keypad.EnteredId;
        m_state.index->QueryId(m_state.view.currentId, true);
        EnterMode(screen::DisplayMode::FourStills);
    }
    ShowChosenId();
}

void CVistrel2Dlg::SelectId() {
    if (m_cancelled || displayMode() == screen::DisplayMode::Live) return;
    StopPlayer();
    ResetPlayerState();

    dialogs::CGetNewID keypad(this);
    PrepareIdKeypad(keypad, 1);
    if (keypad.exec() != QDialog::Accepted || m_cancelled) return;

    m_state.view.currentId = keypad.EnteredId;
    if (keypad.KeypadChoice == 2) {  // Set ID
        m_state.index->QueryId(m_state.view.currentId, true);
        EnterMode(screen::DisplayMode::FourStills);
    } else {  // Find, or Enter: the screen stays, the thumbnails and counters follow the new ID
        m_state.index->QueryId(m_state.view.currentId, false);
    }
    ShowChosenId();
}

void CVistrel2Dlg::StartCaptureLoop() {
    if (!m_session) {
        capture::CaptureSessionSetup setup;
        setup.settings = &m_state.settings;
        setup.state = &m_capture;
        setup.frameSlot = &m_frameSlot;
        setup.cameraSource = devices::CameraSourceOption::FromText(m_options.cameraSource);
        auto& callbacks = setup.callbacks;
        callbacks.showMessage = [this](capture::CaptureMessage kind, const std::string& text) {
            platform::ShowMessage(QString::fromStdString(text));
            if (kind == capture::CaptureMessage::kNoCamera) {
                QMetaObject::invokeMethod(
                    this, [this] { EnterMode(screen::DisplayMode::FourStills); }, Qt::QueuedConnection);
            }
        };
        callbacks.requestLayout = [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    RunLayout();
                    update();
                },
                Qt::QueuedConnection);
        };
        callbacks.appendCapture = [this](const std::string& path, int) { FileCapture(path); };
        callbacks.listDirty = [this] { m_state.view.listDirty = true; };
        callbacks.recordingLimitReached = [this] {
            QMetaObject::invokeMethod(
                this, [this] { PlayLastRecording(); }, Qt::QueuedConnection);
        };
        m_session = std::make_unique<capture::CaptureSession>(std::move(setup));
        m_frameSlot.setNotify([this] {
            if (!m_framePending.exchange(true)) {
                QMetaObject::invokeMethod(
                    this, [this] { ShowNewestFrame(); }, Qt::QueuedConnection);
            }
        });
    }
    m_capture.CurrentId = m_state.view.currentId.load();
    m_session->start();
}

void CVistrel2Dlg::StopWorkers() {
    m_capture.Capturing = false;
    if (!m_session) return;
    // The loop never waits for this thread (its messages are posted), so the join always ends.
    m_session->stop();
    m_session->join();
}
