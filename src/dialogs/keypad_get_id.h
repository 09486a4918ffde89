#pragma once

// CGetID, the keypad for the new ID of a capture whose ID is being changed ("Input new ID"). The
// capture's present ID is shown above the entry, so the examiner sees what is being replaced.
//
// Use: construct on the stack, set OldId and NewId (the preset entry), exec(), then read NewId. It has no
// keyboard entry of its own: Enter presses OK, Escape cancels.

#include "dialogs/keypad_dialog.h"

class QPushButton;

namespace dialogs {

class KeypadDisplay;

class CGetID : public KeypadDialog {
    Q_OBJECT

public:
    explicit CGetID(QWidget* parent = nullptr);

    // In: the capture's present ID, shown in the upper display.
    int OldId = 0;
    // In and out: the number being entered, preset by the caller.
    int NewId = 0;

protected:
    void applyKey(KeypadKey key) override;
    void prepareRun() override;

private:
    void showValues();

    KeypadDisplay* m_oldDisplay = nullptr;
    KeypadDisplay* m_newDisplay = nullptr;
};

}  // namespace dialogs
