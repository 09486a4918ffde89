// The live examination as the main window runs it: the patient-ID keypad, the capture loop with its
// shared state, and still requests.
#pragma once

#include <memory>
#include <string>

#include <QObject>

#include "capture/capture_session.h"
#include "capture/capture_state.h"
#include "capture/frame_slot.h"
#include "capture/patient_id_keypad.h"
#include "devices/camera_source_option.h"
#include "devices/foot_switch.h"
#include "screen/mode_table.h"

class QWidget;

namespace storage {
class Settings;
}

namespace capture {

// How the examiner answered the ID keypad.
enum class PatientAnswer {
    kNone,        // cancelled with nothing typed (or the program is ending)
    kStartLive,   // the start keypad's Start capture or Enter
    kShowStills,  // the start keypad cancelled after typing an ID: that patient's stills are shown
    kSetId,       // Set ID: the four newest stills of the patient
    kFind,        // Find or Enter: the screen stays, the lists follow the ID
};

struct PatientChoice {
    PatientAnswer answer = PatientAnswer::kNone;
    int id = 0;
};

class ExaminationController : public QObject {
    Q_OBJECT
public:
    // The foot switch's presses go to `window`; the patient is asked on `keypad`.
    ExaminationController(storage::Settings& settings, FrameSlot& frameSlot,
                          devices::CameraSourceOption cameraSource, QWidget* window,
                          std::unique_ptr<PatientIdKeypad> keypad);
    ~ExaminationController() override;

    CaptureState& state() { return m_state; }
    const CaptureState& state() const { return m_state; }

    // The start keypad, preset with the current ID and offering the ID history.
    PatientChoice AskPatientToStart(int currentId);
    // The keypad of ID selection (Find, Set ID).
    PatientChoice AskPatient(int currentId);
    // The chosen patient goes to the front of the ID history.
    void RememberPatient(int id);

    // The folder the capture loop files into (ends in '/'); until set, the save folder setting's.
    void SetSaveFolder(std::string saveFolder) { m_saveFolder = std::move(saveFolder); }
    // The capture loop on the live source for patient `id`: picture, recording and stills.
    void StartCapture(int id);
    // The camera commands: camera k becomes the setting and the loop is asked to end, without waiting for
    // it; RestartCapture follows once it has ended.
    void SelectCamera(int k);
    // After a camera change: the interrupted recording goes to the trash and the loop starts again for the
    // same patient on the camera of the setting.
    void RestartCapture();
    // Where the loop takes its pictures from: the cameras, or the stand-in of the command line.
    const devices::CameraSourceOption& cameraSource() const { return m_cameraSource; }
    // Ends the loop and waits for it. The loop never waits for this thread (its messages are posted), so
    // the wait always ends, also while a message box is open.
    void StopCapture();
    bool running() const { return m_session && m_session->running(); }
    // The foot switch: found and polled from each examination start, its presses an Enter key for the
    // window; stopped (FootSwitchCode -1) when the examination ends for playback, when the start keypad
    // opens again, and at the end of the program. By default the machine's HID devices through hidapi;
    // tests put a scripted bus here (and a pause of their own) before the first examination starts.
    void UseFootSwitchBus(std::unique_ptr<devices::HidBus> bus, std::function<void(int)> sleep = {});
    void StartFootSwitch();
    void StopFootSwitch();

    // The examination's recording; kept after the loop ended until the next one starts.
    std::string recordingFile() const { return m_state.recordingFile(); }
    // The recording's file exists: its name is chosen before the camera and the writer are opened, so a
    // loop that failed never made it.
    bool recordingOnDisk() const;
    // The recording goes to the trash (a recording interrupted, or still running at the end).
    void DiscardRecording();

public slots:
    // Enter, the still button and the foot switch in Live: the loop takes the next frame as a still.
    void RequestStill() { m_state.StillRequest = true; }

signals:
    // A still is on disk and must be filed. Emitted on the capture thread; the receiver files it there
    // (the data file is thread-safe) so the still is listed before the loop counts it as saved.
    void captureTaken(const std::string& fullPath);
    // The following are emitted on the capture thread and reach the window through its event loop.
    void modeRequested(screen::DisplayMode mode);  // no camera: back to the four stills
    void layoutRequested();                        // the camera gives another size than the setting
    void recordingLimitReached();                  // the recording is closed at its length limit

private:
    PatientChoice Ask(int currentId, PatientIdKeypad::Layout layout);

    storage::Settings& m_settings;
    FrameSlot& m_frameSlot;
    devices::CameraSourceOption m_cameraSource;
    QWidget* m_window;
    std::unique_ptr<PatientIdKeypad> m_keypad;
    CaptureState m_state;
    std::unique_ptr<CaptureSession> m_session;
    std::string m_saveFolder;
    std::unique_ptr<devices::FootSwitch> m_footSwitch;
};

}  // namespace capture
