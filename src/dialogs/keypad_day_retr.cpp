/*
 * Lets a date be typed, stepped to with Up and Down, or picked from ten cells. All three ways
 * change EnteredDate and then call showEntry(), which redraws the large display from it. The base
 * class calls prepareRun() when a run first shows and delivers screen and keyboard keys to
 * applyKey().
 */
#include "dialogs/keypad_day_retr.h"

#include <QPushButton>

#include "dialogs/keypad_display.h"

namespace dialogs {

CDayretr::CDayretr(QWidget* parent) : KeypadDialog(parent) {
    setWindowTitle(QStringLiteral("Input  / Year Month Day"));
    setFixedSize(ClientSizeOfWindow(378, 512));

    m_display = new KeypadDisplay(kKeypadEntryDisplay, this);
    m_display->setObjectName(QStringLiteral("display"));
    m_display->setGeometry(20, 21, 319, 70);

    placeKeys({20, 92, 164}, {92, 164, 236, 308}, QSize(71, 71));

    // Top to bottom: today, then one to nine days ago.
    for (int k = 0; k < kKeypadListSize; ++k) {
        auto* cell = new KeypadDisplay(kKeypadHistoryCell, this);
        cell->setObjectName(QStringLiteral("dateCell%1").arg(k));
        // Cells 35 high at a step of 36 leave one pixel between them; the last one, k = 9, starts
        // at 92 + 324 = 416.
        cell->setGeometry(236, 92 + 36 * k, 103, 35);
        // loadDate counts from 1, like DateCursor, where 0 means no date.
        connect(cell, &KeypadDisplay::clicked, this, [this, k] { loadDate(k + 1); });
        m_dateCells[static_cast<std::size_t>(k)] = cell;
    }

    QPushButton* cancel =
        addButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), QRect(20, 380, 106, 71));
    QPushButton* ok = addButton(QStringLiteral("OK"), QStringLiteral("okButton"), QRect(129, 380, 106, 71));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last because it reaches only the children that exist when it is called.
    enableKeyboard();
}

void CDayretr::prepareRun() {
    placeOverMainWindow(ClientWidth, ClientHeight);
    refreshRecentDates();
    // An empty date becomes today's, the most frequent search. Only when the dialog opens: what the
    // examiner typed, an emptied entry included, is never replaced behind their back.
    if (EnteredDate == 0) EnteredDate = TodayDateValue();
    showEntry();
}

void CDayretr::paintEvent(QPaintEvent* event) {
    // Refreshing inside a paint does not cause endless repaints: setGlyphs returns early when a
    // cell's text is unchanged.
    refreshRecentDates();
    KeypadDialog::paintEvent(event);
}

void CDayretr::refreshRecentDates() {
    RecentDates = RecentDatesFromToday();
    for (int k = 0; k < kKeypadListSize; ++k)
        m_dateCells[static_cast<std::size_t>(k)]->setGlyphs(
            SmallDigitsText(RecentDates[static_cast<std::size_t>(k)]));
}

void CDayretr::applyKey(KeypadKey key) {
    switch (key.action) {
        case KeypadAction::Enter:
            accept();
            return;
        case KeypadAction::Down:
        case KeypadAction::Up: {
            const CursorStep step =
                key.action == KeypadAction::Down ? StepCursorDown(DateCursor) : StepCursorUp(DateCursor);
            // The cursor is kept even when the step asks for no date to be loaded.
            DateCursor = step.cursor;
            if (step.load) loadDate(DateCursor);
            return;
        }
        default:
            EnteredDate = ApplyEntryKey(EnteredDate, key);
            showEntry();
            return;
    }
}

void CDayretr::loadDate(int k) {
    // k runs from 1 to 10, so k = 1 reads index 0, today; a k of 0 would index outside the array.
    EnteredDate = RecentDates[static_cast<std::size_t>(k - 1)];
    showEntry();
}

void CDayretr::showEntry() {
    m_display->setGlyphs(DateEntryText(EnteredDate));
}

}  // namespace dialogs
