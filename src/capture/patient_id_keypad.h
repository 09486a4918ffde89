// The patient-ID keypad as the examination sees it. The window provides the real one, opened over itself.
#pragma once

#include <string>

namespace capture {

class PatientIdKeypad {
public:
    enum class Layout {
        kStart,   // before an examination: Cancel and Start capture
        kSelect,  // the set-ID button: Cancel, Find and Set ID
    };
    // The button that ended the keypad; Enter counts as Start capture in either layout.
    enum class Button { kCancel, kStartCapture, kSetId, kFind };
    struct Answer {
        Button button = Button::kCancel;
        // The number on the display, 0 when nothing was typed; kept after Cancel too.
        int enteredId = 0;
    };

    virtual ~PatientIdKeypad() = default;
    // Opens the keypad preset with `currentId`, offering `idHistory` (the "ID history:" setting), and
    // returns once the examiner has closed it.
    virtual Answer Ask(Layout layout, int currentId, const std::string& idHistory) = 0;
};

}  // namespace capture
