/*
 * Runs the ID keypad in one of two button layouts and reports the number entered together with the
 * button that ended it. prepareRun picks the layout from KeypadChoice, empties the entry and fills
 * the history cells. After that, keys pass through applyKey and clicks on a history cell go
 * straight to loadHistoryEntry; both change EnteredId and redraw it with showEntry. KeypadChoice
 * serves as input and output, so a caller that runs the dialog again must set it again first.
 */
#include "dialogs/keypad_get_new_id.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPushButton>

#include "button_art.h"
#include "dialogs/keypad_display.h"

namespace dialogs {

CGetNewID::CGetNewID(QWidget* parent) : KeypadDialog(parent) {
    setWindowTitle(QStringLiteral("Input ID"));
    setFixedSize(ClientSizeOfWindow(378, 512));

    m_display = new KeypadDisplay(kKeypadEntryDisplay, this);
    m_display->setObjectName(QStringLiteral("display"));
    m_display->setGeometry(20, 21, 319, 70);

    placeKeys({20, 92, 164}, {92, 164, 236, 308}, QSize(71, 71));

    for (int k = 0; k < kKeypadListSize; ++k) {
        // Ten rows at a pitch of 36 from y = 92 end at 451, level with the bottom of the command
        // buttons.
        auto* cell = new KeypadDisplay(kKeypadHistoryCell, this);
        cell->setObjectName(QStringLiteral("historyCell%1").arg(k));
        cell->setGeometry(236, 92 + 36 * k, 103, 35);
        // A click loads the entry without moving the Up/Down cursor.
        connect(cell, &KeypadDisplay::clicked, this, [this, k] { loadHistoryEntry(k + 1); });
        m_historyCells[static_cast<std::size_t>(k)] = cell;
    }

    m_cancel = addButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), QRect(20, 380, 71, 71));
    m_find = addButton(QStringLiteral("Find"), QStringLiteral("findButton"), QRect(92, 380, 71, 71));
    m_setId = addButton(QStringLiteral("Set ID"), QStringLiteral("setIdButton"), QRect(164, 380, 71, 71));
    // This button covers the same area as part of Find and all of Set ID, so the two layouts must
    // never be visible together; prepareRun sees to that.
    m_startCapture = addButton(QStringLiteral("Start capture"), QStringLiteral("startCaptureButton"),
                               QRect(129, 380, 106, 71));
    const QIcon startPicture = artwork::ButtonIcon(129);
    if (!startPicture.isNull()) {
        // The red start button is recognised by its picture; the caption stays as its accessible name.
        m_startCapture->setAccessibleName(m_startCapture->text());
        m_startCapture->setText(QString());
        m_startCapture->setIcon(startPicture);
        m_startCapture->setIconSize(QSize(100, 64));
    } else {
        // Without its picture the caption must still be read whole: shrink it to the button's width.
        QFont face = m_startCapture->font();
        // Stops at 6 points even if the caption is still too wide. The 10 pixels leave room for
        // the button's margins.
        while (face.pointSize() > 6 &&
               QFontMetrics(face).horizontalAdvance(m_startCapture->text()) > m_startCapture->width() - 10)
            face.setPointSize(face.pointSize() - 1);
        m_startCapture->setFont(face);
    }

    connect(m_startCapture, &QPushButton::clicked, this, [this] { finish(IdKeypadChoice::StartCapture); });
    connect(m_setId, &QPushButton::clicked, this, [this] { finish(IdKeypadChoice::SetId); });
    connect(m_find, &QPushButton::clicked, this, [this] { finish(IdKeypadChoice::Find); });
    // Cancel bypasses finish, so KeypadChoice keeps the layout value and EnteredId keeps what was
    // typed.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    enableKeyboard();
}

void CGetNewID::prepareRun() {
    const bool startLayout = KeypadChoice == IdKeypadChoice::StartLayout;
    m_startCapture->setVisible(startLayout);
    m_setId->setVisible(!startLayout);
    m_find->setVisible(!startLayout);
    // Cancel widens to 106 in the start layout, where its right edge at 126 still clears Start
    // capture at 129.
    m_cancel->setGeometry(startLayout ? QRect(20, 380, 106, 71) : QRect(20, 380, 71, 71));
    placeOverMainWindow(ClientWidth, ClientHeight);

    // Every entry starts from an empty display, whatever the caller preset.
    EnteredId = 0;
    showEntry();
    for (int k = 0; k < kKeypadListSize; ++k) {
        const std::optional<int> id = HistoryEntry(IdHistory, k + 1);
        // A missing entry shows eight blanks, which sets it apart from a stored ID of 0, shown as
        // a single "0".
        m_historyCells[static_cast<std::size_t>(k)]->setGlyphs(id ? SmallDigitsText(*id)
                                                                  : std::string(8, ' '));
    }
}

void CGetNewID::applyKey(KeypadKey key) {
    switch (key.action) {
        case KeypadAction::Enter:
            finish(IdKeypadChoice::StartCapture);
            return;
        case KeypadAction::Down:
        case KeypadAction::Up: {
            const CursorStep step = key.action == KeypadAction::Down ? StepCursorDown(HistoryCursor)
                                                                     : StepCursorUp(HistoryCursor);
            // The cursor is stored even when nothing is loaded: Up from entry 1 leaves it at 0 and
            // the display unchanged, and the next Down loads entry 1 again.
            HistoryCursor = step.cursor;
            if (step.load) loadHistoryEntry(HistoryCursor);
            return;
        }
        default:
            // Digit, Backspace and ClearAll change the entry here; ApplyEntryKey returns it
            // unchanged for None. The history cursor stays where it was.
            EnteredId = ApplyEntryKey(EnteredId, key);
            showEntry();
            return;
    }
}

void CGetNewID::loadHistoryEntry(int k) {
    // A history too short to hold entry k yields an empty entry.
    EnteredId = HistoryEntry(IdHistory, k).value_or(0);
    showEntry();
}

void CGetNewID::showEntry() {
    m_display->setGlyphs(LargeIdText(EnteredId));
}

void CGetNewID::finish(IdKeypadChoice choice) {
    // Set before accept(), which ends the dialog, so that the caller finds the choice when exec()
    // returns.
    KeypadChoice = choice;
    accept();
}

}  // namespace dialogs
