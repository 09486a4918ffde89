#pragma once

// CDayretr, the date keypad ("Input  / Year Month Day"): a date or its leading part (year, or year and
// month) for the date search and for backup and restore. It offers today and the nine days before.
//
// Use: construct on the stack, optionally preset EnteredDate and set the main window's client size,
// exec(), then read EnteredDate (the digits of YYYYMMDD typed so far, as a number: 2024, 202406 or
// 20240615). Dates are not checked: the callers compare the digits as text with file names.

#include <array>

#include "dialogs/keypad_dialog.h"

namespace dialogs {

class KeypadDisplay;

class CDayretr : public KeypadDialog {
    Q_OBJECT

public:
    explicit CDayretr(QWidget* parent = nullptr);

    // In and out: the date typed so far; 0 when the dialog opens is replaced by today's date.
    int EnteredDate = 0;
    // Position in RecentDates for Up and Down: 0 (none) to 10.
    int DateCursor = 0;
    // Today and the nine days before it as YYYYMMDD, index 0 = today; brought up to date whenever the
    // dialog paints, so the cells follow midnight.
    std::array<int, kKeypadListSize> RecentDates{};
    // In: the main window's client size, for placing the keypad over it.
    int ClientWidth = 0;
    int ClientHeight = 0;

protected:
    void applyKey(KeypadKey key) override;
    void prepareRun() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshRecentDates();
    void loadDate(int k);
    void showEntry();

    KeypadDisplay* m_display = nullptr;
    std::array<KeypadDisplay*, kKeypadListSize> m_dateCells{};
};

}  // namespace dialogs
