#pragma once

#include <functional>

#include "capture/patient_id_keypad.h"

class QWidget;

namespace shell {

class WorklistSupport;

// The examination's ID keypad: the "Input ID" keypad dialog placed over the main window.
class PatientKeypad : public capture::PatientIdKeypad {
public:
    // `shown` is called once a keypad has been drawn on the screen, each time one opens.
    explicit PatientKeypad(QWidget* window, std::function<void()> shown = {})
        : m_window(window), m_shown(std::move(shown)) {}
    Answer Ask(Layout layout, int currentId, const std::string& idHistory) override;
    // The clinic's worklist beside the start keypad (worklist_support.h); none by default.
    void UseWorklist(WorklistSupport* worklist) { m_worklist = worklist; }

private:
    QWidget* m_window;
    std::function<void()> m_shown;
    WorklistSupport* m_worklist = nullptr;
};

}  // namespace shell
