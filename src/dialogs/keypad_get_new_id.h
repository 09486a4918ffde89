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

class CGetNewID : public KeypadDialog {
    Q_OBJECT

public:
    explicit CGetNewID(QWidget* parent = nullptr);

    // Out: the number on the display, 0..99999999, 0 when nothing was entered. Emptied when the dialog
    // opens, so every entry starts from an empty display whatever was preset.
    int EnteredId = 0;
    // In: 0 gives the start-capture layout (Cancel, Start capture), any other value the set-ID layout
    // (Cancel, Find, Set ID). Out after OK: 1 Start capture or Enter, 2 Set ID, 3 Find; unchanged after
    // Cancel.
    int KeypadChoice = 0;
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
    void finish(int choice);

    KeypadDisplay* m_display = nullptr;
    std::array<KeypadDisplay*, kKeypadListSize> m_historyCells{};
    QPushButton* m_startCapture = nullptr;
    QPushButton* m_setId = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace dialogs
