/*
 * Drives the three numeric keypads, for a new ID, for changing an ID and for a date, the way an
 * examiner does: with key presses and mouse clicks while the dialog runs modally. Each test sets
 * the dialog's public fields, passes its actions to RunModal, and afterwards compares the return
 * value and the fields the caller would read. What must be seen while the dialog is open, such as
 * displayed glyphs, positions and pictures, is copied into local variables inside the actions.
 * Widgets are found by object name, so those names are part of what the tests rely on.
 */
#include <functional>
#include <string>

#include <QDate>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "dialogs/keypad_day_retr.h"
#include "dialogs/keypad_display.h"
#include "dialogs/keypad_get_id.h"
#include "dialogs/keypad_get_new_id.h"
#include "runner/qtest_main.h"

using dialogs::CDayretr;
using dialogs::CGetID;
using dialogs::CGetNewID;
using dialogs::IdKeypadChoice;
using dialogs::KeypadDisplay;

namespace {

// Ten comma-separated IDs of eight digits, one for each history cell: 111 goes to cell 0 and 1000
// to cell 9.
const std::string kDefaultHistory =
    "00000111,00000222,00000333,00000444,00000555,00000666,00000777,00000888,00000999,00001000";

// A key press with its modifiers packed in one int, so key sequences fit in a data column.
using KeyList = QList<int>;
// Key codes leave the modifier bits free, so both fit in one int and Press can separate them
// again: Qt::Key_9 is 0x39 and becomes 0x20000039.
constexpr int Pad(Qt::Key key) {
    return static_cast<int>(key) | static_cast<int>(Qt::KeypadModifier);
}

// Where a real key press goes: the widget holding the focus inside the dialog, else the dialog.
QWidget* KeyTarget(QDialog& dialog) {
    // QDialog's focusWidget() names the child that has or would get the focus, even when the
    // window is not the active one, so the tests do not depend on window activation.
    QWidget* focus = dialog.focusWidget();
    return focus ? focus : &dialog;
}

// The receiver is looked up anew for every key. After a Tab or a click the next key therefore goes
// to the newly focused widget, as it would from a real keyboard.
void Press(QDialog& dialog, int packed) {
    const auto modifiers = Qt::KeyboardModifiers(packed & static_cast<int>(Qt::KeyboardModifierMask));
    const auto key = static_cast<Qt::Key>(packed & ~static_cast<int>(Qt::KeyboardModifierMask));
    QTest::keyClick(KeyTarget(dialog), key, modifiers);
}

void PressAll(QDialog& dialog, const KeyList& keys) {
    for (const int key : keys) Press(dialog, key);
}

// A failed check returns from this helper, not from the test that called it: the failure is
// recorded, nothing is clicked, and the caller's next action still runs.
void Click(QDialog& dialog, const char* name) {
    QWidget* widget = dialog.findChild<QWidget*>(QString::fromLatin1(name));
    QVERIFY2(widget, name);
    QVERIFY2(widget->isVisible(), name);
    QTest::mouseClick(widget, Qt::LeftButton);
}

// A display that cannot be found gives a text no real display shows, so the caller's comparison
// fails with a readable message rather than on a null pointer.
std::string Glyphs(QDialog& dialog, const char* name) {
    auto* display = dialog.findChild<KeypadDisplay*>(QString::fromLatin1(name));
    return display ? display->glyphs() : std::string("<missing>");
}

// Runs the dialog modally as its caller does and drives it from inside the modal loop. A dialog that the
// actions leave open is closed with result -1, so a missing close shows as a wrong result, not a hang.
int RunModal(QDialog& dialog, const std::function<void()>& actions) {
    // Queued before exec() because exec() does not return until the dialog ends; the timer fires
    // from inside the modal loop. If the window never becomes exposed, the actions are skipped and
    // the dialog is still closed.
    QTimer::singleShot(0, &dialog, [&] {
        if (QTest::qWaitForWindowExposed(&dialog)) actions();
        // A dialog the actions have already ended is no longer visible, so its own result stands.
        // The -1 differs from both Accepted (1) and Rejected (0).
        if (dialog.isVisible()) dialog.done(-1);
    });
    return dialog.exec();
}

// Packs a date into the decimal form the date keypad uses: 15 June 2024 gives 2024 x 10000 + 6 x
// 100 + 15 = 20240615.
int Date(const QDate& date) {
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// Number of dark pixels in one glyph cell of a display's picture (cells are 33 x 45).
int DarkPixels(const QImage& image, QRect cell) {
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops; a 33 x 45 cell is scanned as 1485 pixels.
    int dark = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    return dark;
}

}  // namespace

// Qt Test runs each private slot as a test, and one ending in _data supplies the rows for the slot
// of the same name. Every test builds its own dialogs, so no entry, cursor or history carries over
// from one to the next.
class TestKeypadDialogs : public QObject {
    Q_OBJECT

private slots:
    void newIdKeyboardEntry_data();
    void newIdKeyboardEntry();
    void newIdOnScreenKeys();
    void newIdPresetIsClearedAndCancelKeepsTypedId();
    void newIdEndings_data();
    void newIdEndings();
    void newIdLayouts();
    void newIdHistoryCells();
    void newIdHistoryKeys();
    void newIdShortHistory();
    void newIdRepaintKeepsEntry();
    void newIdDrawsDigitsFromTheStrip();
    void newIdPlacedOverMainWindow();
    void getIdEntryAndDisplays();
    void getIdEnterPressesOkAndDigitsAreNotTyped();
    void getIdCancel();
    void dayRetrOpensOnToday();
    void dayRetrEntry();
    void dayRetrRecentDates();
    void dayRetrEndings();
    void dayRetrRepaintKeepsEmptiedEntry();
    void screenshot();
};

// The expected display has eight glyphs with the number right-aligned and blanks in front. An
// entry of 0 means empty and shows eight blanks, not a zero, which is why a leading 0 cannot be
// taken.
void TestKeypadDialogs::newIdKeyboardEntry_data() {
    QTest::addColumn<KeyList>("keys");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("display");
    QTest::newRow("nine digits keep the first eight")
        << KeyList{Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                   Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9}
        << 12345678 << "12345678";
    QTest::newRow("zero on an empty entry is not taken") << KeyList{Qt::Key_0} << 0 << "        ";
    QTest::newRow("five then zero") << KeyList{Qt::Key_5, Qt::Key_0} << 50 << "      50";
    QTest::newRow("120 shows five blanks then 1 2 0")
        << KeyList{Qt::Key_1, Qt::Key_2, Qt::Key_0} << 120 << "     120";
    QTest::newRow("J K L U I O are 1 to 6")
        << KeyList{Qt::Key_J, Qt::Key_K, Qt::Key_L, Qt::Key_U, Qt::Key_I, Qt::Key_O} << 123456 << "  123456";
    QTest::newRow("M enters nothing") << KeyList{Qt::Key_M} << 0 << "        ";
    // The keypad modifier must not keep a digit from being recognised: the entry grows 9, 90, 901,
    // which also shows that a zero after another digit counts.
    QTest::newRow("numeric pad digits")
        << KeyList{Pad(Qt::Key_9), Pad(Qt::Key_0), Pad(Qt::Key_1)} << 901 << "     901";
    QTest::newRow("Backspace drops the last digit")
        << KeyList{Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_Backspace} << 12 << "      12";
    QTest::newRow("Clear of the numeric pad drops the last digit")
        << KeyList{Qt::Key_1, Qt::Key_2, Qt::Key_3, Pad(Qt::Key_Clear)} << 12 << "      12";
    QTest::newRow("Backspace on an empty entry stays empty") << KeyList{Qt::Key_Backspace} << 0 << "        ";
    // Starts from a full entry, so Delete has to work where further digits are refused, and has to
    // remove all eight at once instead of one.
    QTest::newRow("Delete empties the entry")
        << KeyList{Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4,     Qt::Key_5,
                   Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_Delete}
        << 0 << "        ";
    // The 8 arrives at a different widget than the 7 did, yet both must extend the same entry: 7,
    // then 7 x 10 + 8 = 78.
    QTest::newRow("Tab moves the focus and types nothing")
        << KeyList{Qt::Key_7, Qt::Key_Tab, Qt::Key_8} << 78 << "      78";
}

void TestKeypadDialogs::newIdKeyboardEntry() {
    QFETCH(KeyList, keys);
    QFETCH(int, expected);
    QFETCH(QString, display);
    CGetNewID dialog;
    dialog.IdHistory = kDefaultHistory;
    std::string shown;
    // The glyphs are read before RunModal closes the dialog, while EnteredId is read after it, so
    // the test compares both what was shown and what the caller gets.
    const int result = RunModal(dialog, [&] {
        PressAll(dialog, keys);
        shown = Glyphs(dialog, "display");
    });
    QCOMPARE(result, -1);  // entry keys never end the dialog
    QCOMPARE(dialog.EnteredId, expected);
    QCOMPARE(QString::fromStdString(shown), display);
}

// Traced: 0 is dropped, 9, 90, 908, C takes it back to 90, then 7 6 5 4 3 2 fill it to 90765432
// and the 1 no longer fits. AC empties it, so the 4 that follows stands alone as the returned ID.
void TestKeypadDialogs::newIdOnScreenKeys() {
    CGetNewID dialog;
    std::string afterTyping;
    const int result = RunModal(dialog, [&] {
        for (const char* key :
             {"key0", "key9", "key0", "key8", "keyC", "key7", "key6", "key5", "key4", "key3", "key2", "key1"})
            Click(dialog, key);
        afterTyping = Glyphs(dialog, "display");
        Click(dialog, "keyAC");
        Click(dialog, "key4");
        Click(dialog, "startCaptureButton");
    });
    QCOMPARE(afterTyping,
             std::string("90765432"));  // leading 0 dropped, 8 removed by C, 1 beyond eight digits
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.EnteredId, 4);
    QCOMPARE(dialog.KeypadChoice, IdKeypadChoice::StartCapture);
}

// The two preset fields are treated differently: EnteredId is an output and starts from 0 whatever
// the caller left in it, while KeypadChoice is also an input that selects the layout and so must
// survive opening.
void TestKeypadDialogs::newIdPresetIsClearedAndCancelKeepsTypedId() {
    CGetNewID dialog;
    dialog.EnteredId = 555;
    dialog.KeypadChoice = IdKeypadChoice::SetIdLayout;
    int atOpen = -1;
    const int result = RunModal(dialog, [&] {
        atOpen = dialog.EnteredId;
        PressAll(dialog, {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4});
        Click(dialog, "cancelButton");
    });
    QCOMPARE(atOpen, 0);
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(dialog.EnteredId, 1234);
    QCOMPARE(dialog.KeypadChoice, IdKeypadChoice::SetIdLayout);  // untouched by Cancel
}

// `layout` is the value put into KeypadChoice before opening and `choice` the value expected in it
// afterwards. The same number reads differently in the two: 1 going in opens the set-ID layout, 1
// coming out means start capture. The 7 in the Escape row is neither layout number used here, so
// finding it again shows that the field was not written.
void TestKeypadDialogs::newIdEndings_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("action");  // a button's name or "Enter"/"Escape"/"PadEnter"
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("choice");
    QTest::newRow("Start capture") << 0 << "startCaptureButton" << int(QDialog::Accepted) << 1;
    QTest::newRow("Enter in the start-capture layout") << 0 << "Enter" << int(QDialog::Accepted) << 1;
    QTest::newRow("Set ID") << 1 << "setIdButton" << int(QDialog::Accepted) << 2;
    QTest::newRow("Find") << 1 << "findButton" << int(QDialog::Accepted) << 3;
    QTest::newRow("Enter in the set-ID layout is Start capture, not Set ID")
        << 1 << "Enter" << int(QDialog::Accepted) << 1;
    QTest::newRow("numeric-pad Enter") << 1 << "PadEnter" << int(QDialog::Accepted) << 1;
    QTest::newRow("Escape cancels and keeps the choice") << 7 << "Escape" << int(QDialog::Rejected) << 7;
    QTest::newRow("Cancel keeps the choice") << 0 << "cancelButton" << int(QDialog::Rejected) << 0;
}

void TestKeypadDialogs::newIdEndings() {
    QFETCH(int, layout);
    QFETCH(QString, action);
    QFETCH(int, result);
    QFETCH(int, choice);
    CGetNewID dialog;
    dialog.KeypadChoice = static_cast<IdKeypadChoice>(layout);
    const int ended = RunModal(dialog, [&] {
        // One digit is entered first, so every way of ending, Escape and Cancel included, has to
        // leave the typed 4 in EnteredId.
        Press(dialog, Qt::Key_4);
        if (action == QLatin1String("Enter"))
            Press(dialog, Qt::Key_Return);
        else if (action == QLatin1String("PadEnter"))
            Press(dialog, Pad(Qt::Key_Enter));
        else if (action == QLatin1String("Escape"))
            Press(dialog, Qt::Key_Escape);
        else
            Click(dialog, action.toLatin1().constData());
    });
    QCOMPARE(ended, result);
    QCOMPARE(static_cast<int>(dialog.KeypadChoice), choice);
    QCOMPARE(dialog.EnteredId, 4);
}

// Keys are 71 pixels square at a pitch of 72, giving columns at 20, 92 and 164 and the bottom key
// row at 92 + 3 x 72 = 308. Three ending buttons reuse those columns; two are 106 wide and end at
// the same right edge, 129 + 106 = 164 + 71 = 235.
void TestKeypadDialogs::newIdLayouts() {
    for (const int layout : {0, 1}) {
        CGetNewID dialog;
        dialog.KeypadChoice = static_cast<IdKeypadChoice>(layout);
        QMap<QString, QRect> places;
        QMap<QString, QString> captions;
        RunModal(dialog, [&] {
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                // findChildren returns hidden buttons too, so without this test the counts would
                // not describe the layout on screen. The 14 are ten digits, C, AC and two endings;
                // the other layout has three endings and so 15. Visibility has to be asked while
                // the dialog is open.
                if (button->isVisible()) {
                    places[button->objectName()] = button->geometry();
                    captions[button->objectName()] = button->text();
                }
            }
        });
        QCOMPARE(places.value("key7"), QRect(20, 92, 71, 71));
        QCOMPARE(places.value("key9"), QRect(164, 92, 71, 71));
        QCOMPARE(places.value("key0"), QRect(20, 308, 71, 71));
        QCOMPARE(places.value("keyAC"), QRect(164, 308, 71, 71));
        QCOMPARE(captions.value("keyAC"), QString("AC"));
        QCOMPARE(captions.value("keyC"), QString("C"));
        if (layout == 0) {
            QCOMPARE(places.size(), 14);
            QCOMPARE(places.value("cancelButton"), QRect(20, 380, 106, 71));
            QCOMPARE(places.value("startCaptureButton"), QRect(129, 380, 106, 71));
        } else {
            QCOMPARE(places.size(), 15);
            QCOMPARE(places.value("cancelButton"), QRect(20, 380, 71, 71));
            QCOMPARE(places.value("findButton"), QRect(92, 380, 71, 71));
            QCOMPARE(places.value("setIdButton"), QRect(164, 380, 71, 71));
            QCOMPARE(captions.value("findButton"), QString("Find"));
            QCOMPARE(captions.value("setIdButton"), QString("Set ID"));
        }
        QCOMPARE(captions.value("cancelButton"), QString("Cancel"));
        QCOMPARE(dialog.windowTitle(), QString("Input ID"));
    }
}

// History text is shown like an entry, without its leading zeros: 00000111 becomes five blanks and
// 111. Cells are 35 pixels high at a pitch of 36, so the tenth starts at 92 + 324 = 416.
void TestKeypadDialogs::newIdHistoryCells() {
    CGetNewID dialog;
    dialog.IdHistory = kDefaultHistory;
    std::string first, last;
    QRect lastPlace;
    int cursorAfterClick = -1;
    RunModal(dialog, [&] {
        first = Glyphs(dialog, "historyCell0");
        last = Glyphs(dialog, "historyCell9");
        lastPlace = dialog.findChild<QWidget*>("historyCell9")->geometry();
        // A click copies the cell's ID into the entry but does not end the dialog; the start
        // button still has to be pressed.
        Click(dialog, "historyCell9");
        cursorAfterClick = dialog.HistoryCursor;
        Click(dialog, "startCaptureButton");
    });
    QCOMPARE(first, std::string("     111"));
    QCOMPARE(last, std::string("    1000"));
    QCOMPARE(lastPlace, QRect(236, 92 + 36 * 9, 103, 35));
    QCOMPARE(dialog.EnteredId, 1000);
    QCOMPARE(cursorAfterClick, 0);  // a click does not move the Up/Down cursor
}

// The cursor runs from 0, meaning no history entry, to 10, with cursor n standing for cell n - 1.
// Twelve Downs stop at 10 (ID 1000), and nine Ups lead back to 1 (ID 111).
void TestKeypadDialogs::newIdHistoryKeys() {
    CGetNewID dialog;
    dialog.IdHistory = kDefaultHistory;
    int afterTwelveDowns = -1, cursorAfterDowns = -1;
    int afterUpFromFirst = -1, cursorAfterUp = -1;
    std::string shownAfterDowns;
    RunModal(dialog, [&] {
        for (int i = 0; i < 12; ++i) Press(dialog, Qt::Key_Down);
        afterTwelveDowns = dialog.EnteredId;
        cursorAfterDowns = dialog.HistoryCursor;
        shownAfterDowns = Glyphs(dialog, "display");
        for (int i = 0; i < 9; ++i) Press(dialog, Qt::Key_Up);
        QCOMPARE(dialog.HistoryCursor, 1);
        QCOMPARE(dialog.EnteredId, 111);
        // This step goes from cursor 1 to 0, where there is no ID to copy.
        Press(dialog, Qt::Key_Up);
        afterUpFromFirst = dialog.EnteredId;
        cursorAfterUp = dialog.HistoryCursor;
        // Up at 0 must stay at 0: one Down then gives 111 again, which it would not if the cursor
        // had gone below. The next Down reaches 222, the ID that Enter returns.
        Press(dialog, Qt::Key_Up);
        Press(dialog, Qt::Key_Down);
        QCOMPARE(dialog.EnteredId, 111);
        Press(dialog, Qt::Key_Down);
        Press(dialog, Qt::Key_Enter);
    });
    QCOMPARE(afterTwelveDowns, 1000);
    QCOMPARE(cursorAfterDowns, 10);
    QCOMPARE(shownAfterDowns, std::string("    1000"));
    QCOMPARE(afterUpFromFirst, 111);  // Up to "none" leaves the display as it was
    QCOMPARE(cursorAfterUp, 0);
    QCOMPARE(dialog.EnteredId, 222);
    QCOMPARE(dialog.KeypadChoice, IdKeypadChoice::StartCapture);
}

// With two IDs the other eight cells exist but are blank. Clicking one replaces the typed 5 with
// an empty entry instead of leaving it alone.
void TestKeypadDialogs::newIdShortHistory() {
    CGetNewID dialog;
    dialog.IdHistory = "00001234,00000042";
    std::string second, third;
    RunModal(dialog, [&] {
        second = Glyphs(dialog, "historyCell1");
        third = Glyphs(dialog, "historyCell2");
        Press(dialog, Qt::Key_5);
        Click(dialog, "historyCell2");  // no entry there: the entry empties
        // A failing comparison here returns from the lambda alone; RunModal then still closes the
        // dialog, so the test fails without hanging.
        QCOMPARE(dialog.EnteredId, 0);
        // Down passes 1234 and 42 and goes on over the blank cells, so the entry ends empty. If it
        // stopped at the last ID, the entry would be 42.
        for (int i = 0; i < 12; ++i) Press(dialog, Qt::Key_Down);
        QCOMPARE(dialog.EnteredId, 0);
        Click(dialog, "historyCell1");
        Click(dialog, "startCaptureButton");
    });
    QCOMPARE(second, std::string("      42"));
    QCOMPARE(third, std::string("        "));  // nothing to offer: an empty cell, not a fake ID 0
    QCOMPARE(dialog.EnteredId, 42);
}

// A repaint (another window passing over the keypad) must not throw away what the examiner typed.
void TestKeypadDialogs::newIdRepaintKeepsEntry() {
    // repaint() paints at once, hide and show bring a new show event, and processEvents() delivers
    // paints still waiting in the queue. A handler for any of these that reset the entry would
    // lose the 77.
    CGetNewID dialog;
    RunModal(dialog, [&] {
        PressAll(dialog, {Qt::Key_7, Qt::Key_7});
        dialog.repaint();
        dialog.hide();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.repaint();
        QCoreApplication::processEvents();
        Press(dialog, Qt::Key_Enter);
    });
    QCOMPARE(dialog.EnteredId, 77);
}

// Looks at the pixels, because the glyph text alone would be right even if nothing were drawn. 120
// fills the last three of the eight cells.
void TestKeypadDialogs::newIdDrawsDigitsFromTheStrip() {
    CGetNewID dialog;
    QImage picture;
    RunModal(dialog, [&] {
        PressAll(dialog, {Qt::Key_1, Qt::Key_2, Qt::Key_0});
        picture = dialog.findChild<QWidget*>("display")->grab().toImage();
    });
    QVERIFY(!picture.isNull());
    // Inside a one-pixel border, cell i starts at (20 + 35 i, 10).
    for (int i = 0; i < 8; ++i) {
        // The leading 1s skip the border. Cells are 33 wide at a pitch of 35, so cell 5, the first
        // with a digit, covers x from 196 to 228. A blank cell may not hold a single dark pixel,
        // while a digit needs more than 20.
        const int dark = DarkPixels(picture, QRect(1 + 20 + 35 * i, 1 + 10, 33, 45));
        if (i < 5)
            QVERIFY2(dark == 0, qPrintable(QString("blank cell %1 has %2 dark pixels").arg(i).arg(dark)));
        else
            QVERIFY2(dark > 20,
                     qPrintable(QString("digit cell %1 has only %2 dark pixels").arg(i).arg(dark)));
    }
}

// The dialog's top left corner lies 137 left of and 255 above the middle of the given client area:
// for 1600 x 900 that is (663, 195). The size has to be set before the dialog runs, and the
// position is read while it is open.
void TestKeypadDialogs::newIdPlacedOverMainWindow() {
    CGetNewID dialog;
    dialog.ClientWidth = 1600;
    dialog.ClientHeight = 900;
    QPoint place;
    RunModal(dialog, [&] { place = dialog.pos(); });
    QCOMPARE(place, QPoint(800 - 137, 450 - 255));
}

// Both IDs are 0, yet they display differently: the present ID 0 is a real ID and shows a 0, while
// a new ID of 0 is an empty entry and stays blank.
void TestKeypadDialogs::getIdEntryAndDisplays() {
    CGetID dialog;
    dialog.OldId = 0;
    dialog.NewId = 0;
    std::string oldShown, newShown, typed;
    QMap<QString, QRect> places;
    bool oldOnFace = false;
    const int result = RunModal(dialog, [&] {
        oldShown = Glyphs(dialog, "oldIdDisplay");
        newShown = Glyphs(dialog, "display");
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            places[button->objectName()] = button->geometry();
        // The present ID is drawn on the dialog's face, not on white.
        const QImage old = dialog.findChild<QWidget*>("oldIdDisplay")->grab().toImage();
        oldOnFace = old.pixelColor(5, 5) != QColor(Qt::white);
        // Traced: the leading 0 is dropped, 4, 40, 402, C takes it back to 40, and 7 makes 407.
        for (const char* key : {"key0", "key4", "key0", "key2", "keyC", "key7"}) Click(dialog, key);
        typed = Glyphs(dialog, "display");
        Click(dialog, "okButton");
    });
    QCOMPARE(oldShown, std::string("       0"));
    QCOMPARE(newShown, std::string("        "));
    QVERIFY(oldOnFace);
    QCOMPARE(typed, std::string("     407"));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.NewId, 407);
    // This keypad has its own grid, with keys of 85 x 60 at a pitch of 86 by 61: AC, two columns
    // right of and three rows below key 7, lies at 20 + 172 and 159 + 183.
    QCOMPARE(places.value("key7"), QRect(20, 159, 85, 60));
    QCOMPARE(places.value("keyAC"), QRect(192, 342, 85, 60));
    QCOMPARE(places.value("cancelButton"), QRect(20, 403, 127, 60));
    QCOMPARE(places.value("okButton"), QRect(149, 403, 127, 60));
    QCOMPARE(dialog.findChild<QPushButton*>("cancelButton")->text(), QString::fromUtf8("キャンセル"));
    QCOMPARE(dialog.windowTitle(), QString("Input new ID"));
}

// A number longer than the display shows its last eight digits without leading zeros, so 100000042
// appears as 42. Unlike CGetNewID, this dialog keeps the NewId it was given and continues from it:
// 1234 and the clicked 5 give 12345.
void TestKeypadDialogs::getIdEnterPressesOkAndDigitsAreNotTyped() {
    CGetID dialog;
    dialog.OldId = 100000042;
    dialog.NewId = 1234;
    std::string oldShown, newShown;
    const int result = RunModal(dialog, [&] {
        oldShown = Glyphs(dialog, "oldIdDisplay");
        newShown = Glyphs(dialog, "display");
        Click(dialog, "key5");  // the on-screen key takes the focus, as a click does
        // None of these keys may change the entry here: a digit would append to it, Delete would
        // empty it and Backspace would shorten it.
        PressAll(dialog, {Qt::Key_9, Qt::Key_Delete, Qt::Key_Backspace});
        // key5 still has the focus, so Return must reach OK and not press that key again, which
        // would make 123455.
        Press(dialog, Qt::Key_Return);
    });
    QCOMPARE(oldShown, std::string("      42"));
    QCOMPARE(newShown, std::string("    1234"));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.NewId, 12345);
}

// NewId holds the edited number even after a rejected run, 88 x 10 + 1 = 881, so a caller has to
// look at the return value before using it.
void TestKeypadDialogs::getIdCancel() {
    for (const bool escape : {false, true}) {
        CGetID dialog;
        dialog.NewId = 88;
        const int result = RunModal(dialog, [&] {
            Click(dialog, "key1");
            if (escape)
                Press(dialog, Qt::Key_Escape);
            else
                Click(dialog, "cancelButton");
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(dialog.NewId, 881);  // kept for the caller, whichever way the dialog ended
    }
}

// EnteredDate is not set beforehand, so the test covers the opening date: it must appear in the
// display and in the first cell, and Enter without typing must return it. The placement rule is
// that of the ID keypad, here giving (503, 257).
void TestKeypadDialogs::dayRetrOpensOnToday() {
    CDayretr dialog;
    dialog.ClientWidth = 1280;
    dialog.ClientHeight = 1024;
    std::string shown;
    int cellToday = -1;
    QPoint place;
    RunModal(dialog, [&] {
        place = dialog.pos();
        shown = Glyphs(dialog, "display");
        cellToday = std::stoi(Glyphs(dialog, "dateCell0"));
        Press(dialog, Qt::Key_Enter);
    });
    const int today = Date(QDate::currentDate());
    QCOMPARE(dialog.EnteredDate, today);
    QCOMPARE(shown, std::to_string(today));
    QCOMPARE(cellToday, today);
    QCOMPARE(place, QPoint(640 - 137, 512 - 255));
    QCOMPARE(dialog.windowTitle(), QString("Input  / Year Month Day"));
}

// Unlike an ID, a date fills from the left, with question marks for the digits still to come. An
// empty one shows 0 in the first place, and the first digit typed takes its position.
void TestKeypadDialogs::dayRetrEntry() {
    CDayretr dialog;
    dialog.EnteredDate = 20240615;
    std::string full, emptied, year;
    const int result = RunModal(dialog, [&] {
        // The preset already has eight digits, so both keys are ignored until Delete empties the
        // entry.
        PressAll(dialog, {Qt::Key_1, Qt::Key_0});
        full = Glyphs(dialog, "display");
        QCOMPARE(dialog.EnteredDate, 20240615);
        Press(dialog, Qt::Key_Delete);
        emptied = Glyphs(dialog, "display");
        QCOMPARE(dialog.EnteredDate, 0);
        PressAll(dialog, {Qt::Key_2, Qt::Key_0, Qt::Key_2, Qt::Key_4});
        year = Glyphs(dialog, "display");
        PressAll(dialog,
                 {Qt::Key_1, Qt::Key_3, Qt::Key_9, Qt::Key_9});  // not checked: the callers match text
        Click(dialog, "okButton");
    });
    QCOMPARE(full, std::string("20240615"));
    QCOMPARE(emptied, std::string("0???????"));
    QCOMPARE(year, std::string("2024????"));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.EnteredDate, 20241399);
}

// The cells run backwards from today, cell k being today minus k days. The cursor counts from 1 as
// in the ID history, so cursor 10 selects RecentDates[9] and one Up selects RecentDates[8].
void TestKeypadDialogs::dayRetrRecentDates() {
    CDayretr dialog;
    dialog.EnteredDate = 2024;
    int clicked = -1, afterTenDowns = -1, afterUp = -1, cursor = -1;
    QRect lastPlace;
    RunModal(dialog, [&] {
        lastPlace = dialog.findChild<QWidget*>("dateCell9")->geometry();
        Click(dialog, "dateCell9");
        clicked = dialog.EnteredDate;
        // Empties the clicked date, so the value read after the ten Downs must have come from the
        // cursor and not from the click before.
        Press(dialog, Qt::Key_Delete);
        for (int i = 0; i < 10; ++i) Press(dialog, Qt::Key_Down);
        afterTenDowns = dialog.EnteredDate;
        cursor = dialog.DateCursor;
        Press(dialog, Qt::Key_Up);
        afterUp = dialog.EnteredDate;
        Click(dialog, "cancelButton");
    });
    const QDate today = QDate::currentDate();
    QCOMPARE(lastPlace, QRect(236, 416, 103, 35));
    QCOMPARE(clicked, Date(today.addDays(-9)));
    QCOMPARE(afterTenDowns, Date(today.addDays(-9)));
    QCOMPARE(cursor, 10);
    QCOMPARE(afterUp, Date(today.addDays(-8)));
    QCOMPARE(dialog.EnteredDate, Date(today.addDays(-8)));  // kept after Cancel
    for (int k = 0; k < 10; ++k)
        QCOMPARE(dialog.RecentDates[static_cast<std::size_t>(k)], Date(today.addDays(-k)));
}

// Each row types one more digit onto the preset 2024 and then ends the dialog. The letter O counts
// as 6, so 2024 x 10 + 6 = 20246 has to come back from accepted and cancelled runs alike.
void TestKeypadDialogs::dayRetrEndings() {
    struct Row {
        const char* name;
        int key;  // 0: click `button`
        const char* button;
        int result;
    };
    const Row rows[] = {
        {"Enter ends with OK", Qt::Key_Return, nullptr, QDialog::Accepted},
        {"OK button", 0, "okButton", QDialog::Accepted},
        {"Cancel button", 0, "cancelButton", QDialog::Rejected},
        {"Escape cancels", Qt::Key_Escape, nullptr, QDialog::Rejected},
    };
    for (const Row& row : rows) {
        CDayretr dialog;
        dialog.EnteredDate = 2024;
        QMap<QString, QRect> places;
        const int result = RunModal(dialog, [&] {
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                places[button->objectName()] = button->geometry();
            Press(dialog, Qt::Key_O);  // 6
            if (row.key)
                Press(dialog, row.key);
            else
                Click(dialog, row.button);
        });
        // The row's name is passed as the message, because the loop runs all four endings inside
        // one test and a bare comparison would not tell which one failed.
        QVERIFY2(result == row.result, row.name);
        QVERIFY2(dialog.EnteredDate == 20246, row.name);
        QCOMPARE(places.value("cancelButton"), QRect(20, 380, 106, 71));
        QCOMPARE(places.value("okButton"), QRect(129, 380, 106, 71));
        QCOMPARE(places.value("key5"), QRect(92, 164, 71, 71));
    }
}

// An emptied date stays empty until the examiner types: a repaint does not put today's date back.
void TestKeypadDialogs::dayRetrRepaintKeepsEmptiedEntry() {
    // The final 20 depends on the entry still being empty after the repaint: had today's date
    // returned, its eight digits would leave no room for the 2 and the 0, and that date would come
    // back instead.
    CDayretr dialog;
    RunModal(dialog, [&] {
        Press(dialog, Qt::Key_Delete);
        dialog.repaint();
        QCoreApplication::processEvents();
        PressAll(dialog, {Qt::Key_2, Qt::Key_0});
        Press(dialog, Qt::Key_Enter);
    });
    QCOMPARE(dialog.EnteredDate, 20);
}

// Takes part in a normal run only as a skipped test; with the variable set it saves four pictures.
// Each dialog sits in its own block, so it is destroyed before the next one opens.
void TestKeypadDialogs::screenshot() {
    const QString folder = qEnvironmentVariable("VISTREL_KEYPAD_SHOTS");
    // The folder has to exist already, since saving an image does not create one; a failed save
    // then fails the test.
    if (folder.isEmpty()) QSKIP("set VISTREL_KEYPAD_SHOTS to a folder to save pictures of the keypads");
    {
        CGetNewID dialog;
        dialog.IdHistory = kDefaultHistory;
        dialog.KeypadChoice = IdKeypadChoice::SetIdLayout;
        RunModal(dialog, [&] {
            // Typed first so that the picture shows digits in the display as well as the filled
            // history cells. The grab must happen inside the actions, while the dialog is laid out
            // and open.
            PressAll(dialog, {Qt::Key_1, Qt::Key_2, Qt::Key_0});
            QVERIFY(dialog.grab().save(folder + "/get_new_id.png"));
        });
    }
    {
        CGetNewID dialog;
        dialog.IdHistory = kDefaultHistory;
        RunModal(dialog, [&] { QVERIFY(dialog.grab().save(folder + "/get_new_id_start.png")); });
    }
    {
        CGetID dialog;
        dialog.OldId = 1234;
        dialog.NewId = 98765;
        RunModal(dialog, [&] { QVERIFY(dialog.grab().save(folder + "/get_id.png")); });
    }
    {
        CDayretr dialog;
        dialog.EnteredDate = 2024;
        RunModal(dialog, [&] { QVERIFY(dialog.grab().save(folder + "/day_retr.png")); });
    }
}

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// below, after the class definition.
VISTREL_QTEST_MAIN(TestKeypadDialogs)
#include "test_keypad_dialogs.moc"
