#pragma once

#include <functional>

#include "capture/patient_id_keypad.h"

class QWidget;

namespace shell {

// The examination's ID keypad: the "Input ID" keypad dialog placed over the main window.
class PatientKeypad : public capture::PatientIdKeypad {
public:
    // `shown` is called once a keypad has been drawn on the screen, each time one opens.
    explicit PatientKeypad(QWidget* window, std::function<void()> shown = {})
        : m_window(window), m_shown(std::move(shown)) {}
    Answer Ask(Layout layout, int currentId, const std::string& idHistory) override;

private:
    QWidget* m_window;
    std::function<void()> m_shown;
};

}  // namespace shell
