/*
 * Ties the ID keypad, the capture session and the foot switch to the window. A keypad answer
 * becomes a PatientChoice, and StartCapture puts the ID into the shared state and starts the
 * session, whose callbacks come back as signals. The session is built once and reused for later
 * starts. Stopping either waits for the loop (StopCapture) or only asks it to end (SelectCamera).
 */
#include "capture/examination_controller.h"

#include <filesystem>
#include <system_error>

#include <QString>
#include <QWidget>

#include "capture/examination_id_history.h"
#include "devices/foot_switch_poll.h"
#include "devices/hid_foot_switch.h"
#include "devices/pedal_key.h"
#include "platform/message_box.h"
#include "platform/qt_desktop.h"
#include "storage/capture_names.h"
#include "storage/desktop.h"
#include "storage/settings.h"

namespace capture {

ExaminationController::ExaminationController(storage::Settings& settings, FrameSlot& frameSlot,
                                             devices::CameraSourceOption cameraSource, QWidget* window,
                                             std::unique_ptr<PatientIdKeypad> keypad)
    : QObject(window),
      m_settings(settings),
      m_frameSlot(frameSlot),
      m_cameraSource(std::move(cameraSource)),
      m_window(window),
      m_keypad(std::move(keypad)) {}

// Both threads are joined while the members still exist, because the session's callbacks and the
// foot switch's timings hook use this object.
ExaminationController::~ExaminationController() {
    StopCapture();
    if (m_footSwitch) m_footSwitch->StopAndJoin();
}

void ExaminationController::UseFootSwitchBus(std::unique_ptr<devices::HidBus> bus, std::function<void(int)> sleep) {
    // The old switch's thread must have ended before its object is replaced below.
    if (m_footSwitch) m_footSwitch->StopAndJoin();
    devices::FootSwitch::Hooks hooks;
    hooks.press = devices::PedalKeyFor(m_window);
    hooks.message = [](const std::string& text, const std::string& caption) {
        platform::ShowMessage(QString::fromStdString(text), QString::fromStdString(caption));
    };
    // Read afresh every cycle on the polling thread; the settings guard themselves.
    hooks.timings = [this] { return devices::ReadFootSwitchTimings(m_settings); };
    hooks.sleep = std::move(sleep);
    m_footSwitch = std::make_unique<devices::FootSwitch>(std::move(bus), std::move(hooks));
}

void ExaminationController::StartFootSwitch() {
    // The default bus is made only if none was set, so one given earlier is kept.
    if (!m_footSwitch) UseFootSwitchBus(devices::MakeHidapiBus());
    m_footSwitch->Start();
}

void ExaminationController::StopFootSwitch() {
    if (m_footSwitch) m_footSwitch->Stop();
}

PatientChoice ExaminationController::Ask(int currentId, PatientIdKeypad::Layout layout) {
    using Button = PatientIdKeypad::Button;
    const PatientIdKeypad::Answer answer = m_keypad->Ask(layout, currentId, m_settings.Get(storage::kIdHistory));
    const bool ok = answer.button != Button::kCancel;
    if (layout == PatientIdKeypad::Layout::kStart) {
        // The remainder keeps the last eight digits, the width of the ID stamp: 123456789 becomes
        // 23456789.
        if (ok) return {PatientAnswer::kStartLive, answer.enteredId % 100000000};
        // Cancel after typing an ID shows that patient's stills.
        if (answer.enteredId != 0) return {PatientAnswer::kShowStills, answer.enteredId};
        return {};
    }
    if (!ok) return {};
    const bool setId = answer.button == Button::kSetId;
    return {setId ? PatientAnswer::kSetId : PatientAnswer::kFind, answer.enteredId};
}

PatientChoice ExaminationController::AskPatientToStart(int currentId) {
    return Ask(currentId, PatientIdKeypad::Layout::kStart);
}

PatientChoice ExaminationController::AskPatient(int currentId) {
    return Ask(currentId, PatientIdKeypad::Layout::kSelect);
}

void ExaminationController::RememberPatient(int id) {
    m_settings.Set(storage::kIdHistory, RememberId(m_settings.Get(storage::kIdHistory), EightDigitId(id)));
}

// The session copies its setup on the first call, so the save folder has to be set before then;
// later calls change only the patient ID.
void ExaminationController::StartCapture(int id) {
    if (!m_session) {
        CaptureSessionSetup setup;
        setup.settings = &m_settings;
        setup.state = &m_state;
        setup.frameSlot = &m_frameSlot;
        setup.cameraSource = m_cameraSource;
        setup.saveFolder = m_saveFolder;
        auto& callbacks = setup.callbacks;
        callbacks.showMessage = [this](CaptureMessage kind, const std::string& text) {
            platform::ShowMessage(QString::fromStdString(text));
            // Of the messages, only a missing camera also changes the screen mode.
            if (kind == CaptureMessage::kNoCamera) emit modeRequested(screen::DisplayMode::FourStills);
        };
        callbacks.requestLayout = [this] { emit layoutRequested(); };
        callbacks.appendCapture = [this](const std::string& path, int) { emit captureTaken(path); };
        callbacks.recordingLimitReached = [this] { emit recordingLimitReached(); };
        m_session = std::make_unique<CaptureSession>(std::move(setup));
    }
    // Set before the thread starts, so that the loop finds this patient's ID from its first frame.
    m_state.CurrentId = id;
    m_session->start();
}

void ExaminationController::StopCapture() {
    // The flag is cleared even when no session was ever made; otherwise stop wakes the loop and
    // join waits for its end.
    m_state.Capturing = false;
    if (!m_session) return;
    m_session->stop();
    m_session->join();
}

void ExaminationController::SelectCamera(int k) {
    m_settings.Set(storage::kCameraNumber, std::to_string(k));
    m_state.Capturing = false;
    if (m_session) m_session->stop();
}

bool ExaminationController::recordingOnDisk() const {
    const std::string recording = m_state.recordingFile();
    // With an error code the check returns false instead of throwing when the path can't be
    // examined.
    std::error_code error;
    return !recording.empty() && std::filesystem::is_regular_file(recording, error);
}

void ExaminationController::DiscardRecording() {
    const std::string recording = m_state.recordingFile();
    platform::QtDesktop desktop;
    if (storage::CaptureExists(recording)) storage::RecycleCapture(recording, desktop);
}

void ExaminationController::RestartCapture() {
    // The discard has to come first: the path in the state is still the interrupted recording's,
    // and the next loop replaces it. The old loop must have ended by now.
    DiscardRecording();
    StartCapture(m_state.CurrentId.load());
}

}  // namespace capture
