#pragma once

#include "capture/patient_id_keypad.h"

class QWidget;

namespace shell {

// The examination's ID keypad: the "Input ID" keypad dialog placed over the main window.
class PatientKeypad : public capture::PatientIdKeypad {
public:
    explicit PatientKeypad(QWidget* window) : m_window(window) {}
    Answer Ask(Layout layout, int currentId, const std::string& idHistory) override;

private:
    QWidget* m_window;
};

}  // namespace shell
