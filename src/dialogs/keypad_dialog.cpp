/*
 * Gives the keypads their common keys, keyboard handling and placement. A click on a screen key
 * and a key press caught by the event filter both end in the virtual applyKey(), so a derived
 * keypad handles its input in one place. The first show of a run calls prepareRun(), and done()
 * closes the run so that the next show prepares again.
 */
#include "dialogs/keypad_dialog.h"

#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>

#include "dialogs/keypad_keyboard.h"

namespace dialogs {

QSize ClientSizeOfWindow(int windowWidth, int windowHeight) {
    // A 378 x 512 window, for example, leaves a client area of 362 x 473.
    return QSize(windowWidth - kFrameWidth, windowHeight - kFrameHeight);
}

KeypadDialog::KeypadDialog(QWidget* parent) : QDialog(parent) {
    setModal(true);
    QFont face = font();
    // Qt tries the families in this order, so the Noto fonts serve where Meiryo is not installed.
    face.setFamilies(QStringList{QStringLiteral("Meiryo"), QStringLiteral("Noto Sans CJK JP"),
                                 QStringLiteral("Noto Sans CJK")});
    face.setPointSize(14);
    setFont(face);
}

void KeypadDialog::placeKeys(const std::array<int, 3>& columns, const std::array<int, 4>& rows,
                             QSize keySize) {
    struct Key {
        const char* caption;
        const char* name;
        KeypadKey key;
        int row;
        int column;
    };
    static constexpr Key kKeys[] = {
        {"7", "key7", {KeypadAction::Digit, 7}, 0, 0},     {"8", "key8", {KeypadAction::Digit, 8}, 0, 1},
        {"9", "key9", {KeypadAction::Digit, 9}, 0, 2},     {"4", "key4", {KeypadAction::Digit, 4}, 1, 0},
        {"5", "key5", {KeypadAction::Digit, 5}, 1, 1},     {"6", "key6", {KeypadAction::Digit, 6}, 1, 2},
        {"1", "key1", {KeypadAction::Digit, 1}, 2, 0},     {"2", "key2", {KeypadAction::Digit, 2}, 2, 1},
        {"3", "key3", {KeypadAction::Digit, 3}, 2, 2},     {"0", "key0", {KeypadAction::Digit, 0}, 3, 0},
        {"C", "keyC", {KeypadAction::Backspace, 0}, 3, 1}, {"AC", "keyAC", {KeypadAction::ClearAll, 0}, 3, 2},
    };
    for (const Key& k : kKeys) {
        // Row and column are indices into the caller's positions: "8" is row 0, column 1, so
        // columns {20, 92, 164} put it at x = 92.
        const QRect place(columns[static_cast<std::size_t>(k.column)], rows[static_cast<std::size_t>(k.row)],
                          keySize.width(), keySize.height());
        QPushButton* button = addButton(QString::fromLatin1(k.caption), QString::fromLatin1(k.name), place);
        const KeypadKey key = k.key;
        connect(button, &QPushButton::clicked, this, [this, key] { applyKey(key); });
    }
}

QPushButton* KeypadDialog::addButton(const QString& caption, const QString& name, const QRect& geometry) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

void KeypadDialog::enableKeyboard() {
    installEventFilter(this);
    const QList<QWidget*> children = findChildren<QWidget*>();
    // A key press goes to the focused child first, so the filter sits on each child as well as on
    // the dialog. Children created after this call are not covered.
    for (QWidget* child : children) child->installEventFilter(this);
}

void KeypadDialog::placeOverMainWindow(int clientWidth, int clientHeight) {
    if (clientWidth <= 0 || clientHeight <= 0) return;
    // A 1280 x 1024 client gives 640 - 137 = 503 and 512 - 255 = 257. A small client can give
    // negative coordinates, which are not clamped.
    move(clientWidth / 2 - 137, clientHeight / 2 - 255);
}

void KeypadDialog::showEvent(QShowEvent* event) {
    if (!m_prepared) {
        // Set before the call, so a show event arriving during prepareRun() cannot start it a
        // second time.
        m_prepared = true;
        prepareRun();
    }
    QDialog::showEvent(event);
}

void KeypadDialog::done(int result) {
    // accept() and reject() both end here, so either way of closing lets a reused dialog prepare
    // itself again.
    m_prepared = false;
    QDialog::done(result);
}

bool KeypadDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const KeypadKey key = KeypadKeyFor(*static_cast<QKeyEvent*>(event));
        if (key.action != KeypadAction::None) {
            applyKey(key);
            // Returning true consumes the press, so the focused button does not act on it too.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace dialogs
