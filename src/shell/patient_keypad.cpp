#include "shell/patient_keypad.h"

#include <QDialog>
#include <QWidget>

#include "dialogs/keypad_get_new_id.h"

namespace shell {

capture::PatientIdKeypad::Answer PatientKeypad::Ask(Layout layout, int currentId, const std::string& idHistory) {
    using dialogs::IdKeypadChoice;
    dialogs::CGetNewID keypad(m_window);
    keypad.EnteredId = currentId;
    keypad.KeypadChoice = layout == Layout::kStart ? IdKeypadChoice::StartLayout : IdKeypadChoice::SetIdLayout;
    keypad.IdHistory = idHistory;
    keypad.ClientWidth = m_window->width();
    keypad.ClientHeight = m_window->height();
    Answer answer;
    const bool ok = keypad.exec() == QDialog::Accepted;
    answer.enteredId = keypad.EnteredId;
    if (!ok) return answer;
    switch (keypad.KeypadChoice) {
        case IdKeypadChoice::SetId:
            answer.button = Button::kSetId;
            break;
        case IdKeypadChoice::Find:
            answer.button = Button::kFind;
            break;
        default:
            answer.button = Button::kStartCapture;
            break;
    }
    return answer;
}

}  // namespace shell
