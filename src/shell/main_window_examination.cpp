// The examination commands of the window: choosing the patient and starting the live capture.
#include "shell/main_window.h"

// After a patient was chosen: the views follow, and the ID goes to the front of the history.
void CVistrel2Dlg::ShowChosenId() {
    m_library->MarkListChanged();
    m_examination->RememberPatient(m_library->currentId());
    m_library->DrawCountersAndId();
    update();
}

void CVistrel2Dlg::StartExamination() {
    if (m_cancelled) return;
    m_examination->StopFootSwitch();
    StopWorkers();
    m_playback->ResetSlider(m_layout.sliderWidth);

    const capture::PatientChoice choice = m_examination->AskPatientToStart(m_library->currentId());
    FinishStart();            // a keypad answered before it was ever drawn
    if (m_cancelled) return;  // the program was ended while the keypad was open

    switch (choice.answer) {
        case capture::PatientAnswer::kStartLive:
            m_examination->StartFootSwitch();
            m_library->ShowPatient(choice.id, true);
            EnterMode(screen::DisplayMode::Live);
            m_examination->StartCapture(choice.id);
            FollowKeepAwake();
            break;
        case capture::PatientAnswer::kShowStills:
            m_library->ShowPatient(choice.id, true);
            EnterMode(screen::DisplayMode::FourStills);
            break;
        default:
            update();
            return;
    }
    ShowChosenId();
}

void CVistrel2Dlg::SelectId() {
    if (m_cancelled) return;
    m_playback->Stop();
    m_playback->ResetSlider(m_layout.sliderWidth);

    const capture::PatientChoice choice = m_examination->AskPatient(m_library->currentId());
    if (choice.answer == capture::PatientAnswer::kNone || m_cancelled) return;

    if (choice.answer == capture::PatientAnswer::kSetId) {
        m_library->ShowPatient(choice.id, true);
        EnterMode(screen::DisplayMode::FourStills);
    } else {  // Find, or Enter: the screen stays, the thumbnails and counters follow the new ID
        m_library->ShowPatient(choice.id, false);
    }
    ShowChosenId();
}

// Enter, the still button and the foot switch. A request the player cannot serve now is dropped rather
// than left for a later examination.
void CVistrel2Dlg::RequestStill() {
    if (displayMode() == screen::DisplayMode::Playback) {
        m_playback->RequestStill();
    } else {
        m_examination->RequestStill();
    }
}

void CVistrel2Dlg::StopWorkers() {
    if (m_examination) m_examination->StopCapture();
    if (m_playback) m_playback->Stop();
    FollowKeepAwake();
}
