#pragma once

// CGetNewID, the patient-ID keypad ("Input ID"): asked before an examination (start-capture layout) and
// when the examiner changes the ID to review a patient (set-ID layout). It offers the last ten IDs.
//
// Use: construct on the stack, set KeypadChoice, IdHistory and the main window's client size, exec(),
// then read EnteredId and KeypadChoice; they keep their values whichever way the dialog ended, so the
// caller may read an ID typed before Cancel.

#include <array>
#include <string>

#include "dialogs/keypad_dialog.h"

class QPushButton;

namespace dialogs {

class KeypadDisplay;

// KeypadChoice: the layout asked for, and after OK the button that ended the keypad.
enum class IdKeypadChoice : int {
    StartLayout = 0,   // in: Cancel and Start capture
    SetIdLayout = 1,   // in: Cancel, Find and Set ID (any value but StartLayout gives it)
    StartCapture = 1,  // out: Start capture, or Enter in either layout
    SetId = 2,         // out: Set ID
    Find = 3,          // out: Find
};

class CGetNewID : public KeypadDialog {
    Q_OBJECT

public:
    explicit CGetNewID(QWidget* parent = nullptr);

    // Out: the number on the display, 0..99999999, 0 when nothing was entered. Emptied when the dialog
    // opens, so every entry starts from an empty display whatever was preset.
    int EnteredId = 0;
    // In: the layout. Out after OK: the button that ended the keypad; unchanged after Cancel.
    IdKeypadChoice KeypadChoice = IdKeypadChoice::StartLayout;
    // Position in the ID history for Up and Down: 0 (none) to 10.
    int HistoryCursor = 0;
    // In: the "ID history:" setting, "%08d" IDs joined by commas, newest first. Only read.
    std::string IdHistory;
    // In: the main window's client size, for placing the keypad over it.
    int ClientWidth = 0;
    int ClientHeight = 0;

protected:
    void applyKey(KeypadKey key) override;
    void prepareRun() override;

private:
    void loadHistoryEntry(int k);
    void showEntry();
    void finish(IdKeypadChoice choice);

    KeypadDisplay* m_display = nullptr;
    std::array<KeypadDisplay*, kKeypadListSize> m_historyCells{};
    QPushButton* m_startCapture = nullptr;
    QPushButton* m_setId = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace dialogs
