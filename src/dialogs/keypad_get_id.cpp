#include "dialogs/keypad_get_id.h"

#include <QPushButton>

#include "dialogs/keypad_display.h"

namespace dialogs {

namespace {

// Both displays hold eight large cells at a pitch of 30, narrower than the glyphs; the overlapping
// white margins are ANDed away.
constexpr KeypadDisplayStyle kNewIdDisplay{platform::GlyphSize::Large, QPoint(3, 10), 30, QSize(255, 66)};
// The present ID is drawn straight onto the dialog's face colour.
constexpr KeypadDisplayStyle kOldIdDisplay{platform::GlyphSize::Large, QPoint(3, 10), 30, QSize()};

}  // namespace

CGetID::CGetID(QWidget* parent) : KeypadDialog(parent) {
    setWindowTitle(QStringLiteral("Input new ID"));
    setFixedSize(ClientSizeOfWindow(313, 521));

    m_oldDisplay = new KeypadDisplay(kOldIdDisplay, this);
    m_oldDisplay->setObjectName(QStringLiteral("oldIdDisplay"));
    m_oldDisplay->setGeometry(20, 17, 257, 70);
    m_newDisplay = new KeypadDisplay(kNewIdDisplay, this);
    m_newDisplay->setObjectName(QStringLiteral("display"));
    m_newDisplay->setGeometry(20, 88, 257, 70);

    placeKeys({20, 106, 192}, {159, 220, 281, 342}, QSize(85, 60));

    QPushButton* cancel =
        addButton(QStringLiteral("キャンセル"), QStringLiteral("cancelButton"), QRect(20, 403, 127, 60));
    QPushButton* ok = addButton(QStringLiteral("OK"), QStringLiteral("okButton"), QRect(149, 403, 127, 60));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CGetID::prepareRun() {
    showValues();
}

void CGetID::applyKey(KeypadKey key) {
    NewId = ApplyEntryKey(NewId, key);
    showValues();
}

void CGetID::showValues() {
    m_oldDisplay->setGlyphs(OldIdText(OldId));
    m_newDisplay->setGlyphs(LargeIdText(NewId));
}

}  // namespace dialogs
