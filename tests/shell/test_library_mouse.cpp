// The wheel and drag gestures of the library on the real main window, over a patient's stills on disk.
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "runner/qtest_main.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

using testing_support::KeypadAnswerer;
using testing_support::MessageRecorder;
using testing_support::TempHome;
using testing_support::TypeThenPress;

class LibraryMouseTest : public QObject {
    Q_OBJECT
private slots:
    void wheelScrollsThumbnailsByOne();
    void dragThumbnailOntoPaneAndClickToViewAlone();
};

namespace {

// Fifteen stills of patient 1234 a minute apart, each a different grey so cells can be told apart.
void WriteStills(const QString& saveFolder) {
    QDir().mkpath(saveFolder + QStringLiteral("2024"));
    for (int i = 0; i < 15; ++i) {
        cv::Mat still(96, 128, CV_8UC3, cv::Scalar(10 + 15 * i, 10 + 15 * i, 10 + 15 * i));
        const QString name = QStringLiteral("2024/0000123420240615%1%2%3.jpg")
                                 .arg(10 + i / 6)
                                 .arg(i % 6 * 10, 2, 10, QLatin1Char('0'))
                                 .arg(QStringLiteral("00"));
        QVERIFY(cv::imwrite((saveFolder + name).toStdString(), still));
    }
}

void Wheel(QWidget* window, QPoint at, int delta) {
    QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window, &event);
}

QPoint Centre(const screen::LayoutResult& layout, int cell) {
    const screen::Rect r = *layout.cellRects[cell];
    return {r.x + r.w / 2, r.y + r.h / 2};
}

}  // namespace

void LibraryMouseTest::wheelScrollsThumbnailsByOne() {
    TempHome home;
    MessageRecorder messages;
    WriteStills(home.dataFolder() + QStringLiteral("gazou/"));
    KeypadAnswerer keypad(TypeThenPress(QStringLiteral("1234"), "cancelButton"));
    CVistrel2Dlg window({}, home.dataFolder().toStdString());
    window.resize(1280, 720);
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QCOMPARE(window.library().index().Snapshot().idFileList.size(), std::size_t{15});

    const QPoint slot = Centre(window.layoutResult(), 3);
    Wheel(&window, slot, -120);  // towards the examiner: one entry on
    QCOMPARE(window.library().index().Snapshot().listTop, 1);
    Wheel(&window, slot, -120);
    QCOMPARE(window.library().index().Snapshot().listTop, 2);
    Wheel(&window, slot, 120);
    QCOMPARE(window.library().index().Snapshot().listTop, 1);
    Wheel(&window, slot, 120);
    Wheel(&window, slot, 120);  // never above the newest capture
    QCOMPARE(window.library().index().Snapshot().listTop, 0);
    window.close();
}

void LibraryMouseTest::dragThumbnailOntoPaneAndClickToViewAlone() {
    TempHome home;
    MessageRecorder messages;
    WriteStills(home.dataFolder() + QStringLiteral("gazou/"));
    KeypadAnswerer keypad(TypeThenPress(QStringLiteral("1234"), "cancelButton"));
    CVistrel2Dlg window({}, home.dataFolder().toStdString());
    window.resize(1280, 720);
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    const screen::LayoutResult& layout = window.layoutResult();
    const std::string ninth = window.library().index().Entry(8);

    // Thumbnail 8 dropped on the lower right pane puts that still there.
    QTest::mousePress(&window, Qt::LeftButton, {}, Centre(layout, 8));
    QTest::mouseMove(&window, Centre(layout, 13));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, Centre(layout, 13));
    QCOMPARE(window.library().index().Snapshot().fourStillList[3], ninth);
    QCOMPARE(window.displayMode(), screen::DisplayMode::FourStills);

    // A click on that pane shows its still alone; a click on the view goes back to the four panes.
    QTest::mouseClick(&window, Qt::LeftButton, {}, Centre(layout, 13));
    QCOMPARE(window.displayMode(), screen::DisplayMode::SingleStill);
    QCOMPARE(window.library().index().Snapshot().selectedCapture, ninth);
    QTest::mouseClick(&window, Qt::LeftButton, {}, Centre(layout, 14));
    QCOMPARE(window.displayMode(), screen::DisplayMode::FourStills);
    window.close();
}

VISTREL_QTEST_MAIN(LibraryMouseTest)
#include "test_library_mouse.moc"
