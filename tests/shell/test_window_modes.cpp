// Each display mode of the real main window shows exactly its controls, and its screenshot shows the cells.
#include <QApplication>
#include <QTest>

#include "runner/qtest_main.h"
#include "shell/main_window.h"
#include "screen/mode_table.h"
#include "shell_test_support.h"

using testing_support::KeypadAnswerer;
using testing_support::MessageRecorder;
using testing_support::TempHome;
using testing_support::TypeThenPress;

// Starts the real main window over a fresh temporary home for each test run and checks what it
// puts on screen. Every test first gets past the keypad dialog with a scripted answer, then
// inspects the controls, a grabbed image or the geometry, and closes the window. Nothing is shared
// between tests: the window is declared last, so it is destroyed before the keypad answerer, the
// message recorder and the home folder it was started on.
class WindowModesTest : public QObject {
    Q_OBJECT
private slots:
    void everyModeShowsExactlyItsControls_data();
    void everyModeShowsExactlyItsControls();
    void emptyLibraryScreenshotShowsBlankCells();
    void aSmallWindowKeepsEveryButtonInside();
};

void WindowModesTest::everyModeShowsExactlyItsControls_data() {
    // The mode travels as a plain int; the column type must match the QFETCH in the test, which
    // casts it back to the enum.
    QTest::addColumn<int>("mode");
    QTest::newRow("live picture") << int(screen::DisplayMode::Live);
    QTest::newRow("playback") << int(screen::DisplayMode::Playback);
    QTest::newRow("four stills") << int(screen::DisplayMode::FourStills);
    QTest::newRow("single still") << int(screen::DisplayMode::SingleStill);
}

void WindowModesTest::everyModeShowsExactlyItsControls() {
    QFETCH(int, mode);
    TempHome home;
    MessageRecorder messages;
    KeypadAnswerer keypad(TypeThenPress({}, "cancelButton"));
    CVistrel2Dlg window({}, home.dataFolder().toStdString());
    window.resize(1280, 720);
    QVERIFY(testing_support::StartPastKeypad(window, keypad));

    window.EnterMode(static_cast<screen::DisplayMode>(mode));
    for (int id : screen::AllControlIds()) {
        QWidget* control = window.controls().get(id);
        QVERIFY2(control != nullptr, qPrintable(QString::number(id)));
        // Equality with the mode table catches both a missing control and one left over from
        // another mode. isVisibleTo asks about visibility relative to the window, so the answer
        // does not hinge on the window itself being on screen.
        QCOMPARE(control->isVisibleTo(&window),
                 screen::ControlVisible(static_cast<screen::DisplayMode>(mode), id));
    }
    window.close();
}

void WindowModesTest::emptyLibraryScreenshotShowsBlankCells() {
    TempHome home;
    MessageRecorder messages;
    KeypadAnswerer keypad(TypeThenPress({}, "cancelButton"));
    CVistrel2Dlg window({}, home.dataFolder().toStdString());
    window.resize(1280, 720);
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QTest::qWait(250);  // two ticks of the timer draw the lists

    const QImage shot = window.grab().toImage();
    const screen::LayoutResult& layout = window.layoutResult();
    const QRgb blank = qRgb(230, 230, 230);
    for (int cell : {0, 9, 10, 13}) {
        const screen::Rect r = *layout.cellRects[cell];
        // Samples the centre, away from the cell's border: x 100 with width 60 reads column 130.
        QCOMPARE(shot.pixel(r.x + r.w / 2, r.y + r.h / 2), blank);
    }
    window.close();
}

// Made as small as the desktop allows, the window stops at the size where its layout holds: every visible
// control lies inside it.
void WindowModesTest::aSmallWindowKeepsEveryButtonInside() {
    TempHome home;
    MessageRecorder messages;
    KeypadAnswerer keypad(TypeThenPress({}, "cancelButton"));
    CVistrel2Dlg window({}, home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    window.showNormal();
    window.resize(600, 400);
    // The size can settle only after the event loop has run, so this retries until the requested
    // 600x400 has been raised to the minimum.
    QTRY_COMPARE(window.size(), QSize(screen::kMinimumClientWidth, screen::kMinimumClientHeight));
    for (int id : screen::AllControlIds()) {
        QWidget* control = window.controls().get(id);
        if (control == nullptr || !control->isVisibleTo(&window)) continue;
        // A control may touch the edge: in a window 1280 wide, x 1200 with width 80 ends on pixel
        // 1279 and passes, while width 81 fails.
        QVERIFY2(window.rect().contains(control->geometry()),
                 qPrintable(QStringLiteral("control %1 at %2,%3 %4x%5 outside the window")
                                .arg(id)
                                .arg(control->x())
                                .arg(control->y())
                                .arg(control->width())
                                .arg(control->height())));
    }
    window.close();
}

VISTREL_QTEST_MAIN(WindowModesTest)
#include "test_window_modes.moc"
