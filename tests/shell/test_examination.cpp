// A whole examination on the real main window with the built-in test picture as the camera.
#include <QApplication>
#include <QDate>
#include <QDirIterator>
#include <QStringDecoder>
#include <QTest>

#include <opencv2/imgcodecs.hpp>

#include "library/cell_widget.h"
#include "library/picture_widget.h"
#include "playback/time_strip_text.h"
#include "runner/qtest_main.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

using testing_support::KeypadAnswerer;
using testing_support::LiveFor1234;
using testing_support::PatternCamera;
using testing_support::MessageRecorder;
using testing_support::ReadAll;
using testing_support::TempHome;
using testing_support::TypeThenPress;

// Works the main window with keys, clicks and keypad answers, then checks its state, the files in
// a temporary home, and the data and configuration files. Tests that need a running examination
// take LiveFor1234 and call start(); the others build the home, message recorder, keypad answerer
// and window themselves, and cancel the first keypad. Capture and file writing go on beside the
// test, so results are mostly polled with a time limit. The ID history is read after close(), when
// the configuration file has been brought up to date.
class ExaminationTest : public QObject {
    Q_OBJECT
private slots:
    void stillsAndRecordingOfOneExamination();
    void cancelWithEnteredIdShowsThatPatient();
    void cancelWithNothingEnteredChangesNothing();
    void selectIdFindKeepsScreen();
    void recordingDotBlinksAboveTheStopButton();
    void recordingThatWasNeverWrittenIsNotListed_data();
    void recordingThatWasNeverWrittenIsNotListed();
};

namespace {

// Empty parts are dropped, so the line end after the last entry does not count and the size of the
// list is the number of entries.
QStringList DataLines(const TempHome& home) {
    return QString::fromUtf8(ReadAll(home.dataFolder() + QStringLiteral("Vistrel_data.txt")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The file is decoded as Shift_JIS. Empty lines are kept here, so the index, counted from 0, is
// the true position: 20 is the 21st line. A file with fewer lines gives an empty string, which
// fails the caller's check and does not crash.
QString ConfigLine(const TempHome& home, int index) {
    QStringDecoder cp932("Shift_JIS");
    const QStringList lines =
        QString(cp932(ReadAll(home.dataFolder() + QStringLiteral("Vistrel_config.ini"))))
            .split(QLatin1Char('\n'));
    return lines.value(index);
}

bool IsBlankCell(const QImage& image) {
    // Inside the one-pixel frame an empty cell is the blank fill only.
    const QRgb blank = qRgb(230, 230, 230);
    // Two points are sampled, for a 160 by 120 image (80, 60) and (53, 40). Both must have the
    // fill colour, so a picture that happens to match it at one of them is still seen as a
    // picture.
    return image.pixel(image.width() / 2, image.height() / 2) == blank &&
           image.pixel(image.width() / 3, image.height() / 3) == blank;
}

}  // namespace

// The steps build on each other in one examination: the stills are taken while it records, and the
// window has to be closed still in Live, because that is what discards the recording.
void ExaminationTest::stillsAndRecordingOfOneExamination() {
    LiveFor1234 live;
    CVistrel2Dlg& window = live.window;
    const TempHome& home = live.home;
    QVERIFY(live.start());
    QCOMPARE(window.library().currentId(), 1234);

    // The live picture arrives from the capture thread.
    auto* picture = window.findChild<library::PictureWidget*>(QStringLiteral("c1020"));
    QVERIFY(picture != nullptr);
    // The size stays empty until a first frame has been shown, so this waits for the camera.
    QTRY_VERIFY_WITH_TIMEOUT(!picture->frameSize().isEmpty(), 10000);
    QCOMPARE(picture->frameSize(), QSize(640, 480));
    QVERIFY(!picture->shown().isNull());

    // F1 during an examination starts nothing new.
    QTest::keyClick(&window, Qt::Key_F1);
    // The one answer is that of the start-up; a second would mean that F1 had opened the keypad
    // again.
    QCOMPARE(live.keypad.answered, 1);

    // Two presses within a second make one still; another a second later makes a second one.
    QTest::keyClick(&window, Qt::Key_Return);
    QTest::qWait(150);
    QTest::keyClick(&window, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(DataLines(home).size(), 1, 5000);
    // Longer than the second in which a further press is ignored, so the next Enter counts as a
    // new still.
    QTest::qWait(1200);
    QTest::keyClick(&window, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(DataLines(home).size(), 2, 5000);
    // The poll above stops as soon as there are two entries. This pause gives a surplus third one
    // time to appear before the count is checked again.
    QTest::qWait(300);
    QCOMPARE(DataLines(home).size(), 2);

    const QString year = QString::number(QDate::currentDate().year());
    const QString save = home.dataFolder() + QStringLiteral("gazou/");
    for (const QString& line : DataLines(home)) {
        // The year folder and slash take 5 characters, the ID 8, the date and time 14 and ".jpg"
        // 4, as in 2024/0000123420240615103045.jpg.
        QCOMPARE(line.size(), 31);
        QVERIFY2(line.startsWith(year + QStringLiteral("/00001234") + year), qPrintable(line));
        QVERIFY(line.endsWith(QStringLiteral(".jpg")));
        // imread gives an empty image for a file it cannot read, so the size checks also catch a
        // missing or broken still.
        const cv::Mat still = cv::imread((save + line).toStdString());
        QCOMPARE(still.cols, 640);
        QCOMPARE(still.rows, 480);
    }

    // The next tick draws the stills into the first two thumbnails; the third slot stays empty.
    auto* first = window.findChild<library::CellWidget*>(QStringLiteral("c1001"));
    auto* third = window.findChild<library::CellWidget*>(QStringLiteral("c1004"));
    QTRY_VERIFY(!IsBlankCell(first->image()));
    QVERIFY(IsBlankCell(third->image()));

    // The examination's recording is being written under the patient's ID with year + 100.
    const std::string recording = window.examination().state().recordingFile();
    const QString name = QString::fromStdString(recording).section(QLatin1Char('/'), -1);
    // In 2024 the name begins with 000012342124, while a still of the same patient begins with
    // 000012342024.
    QVERIFY2(name.startsWith(QStringLiteral("00001234") + QString::number(QDate::currentDate().year() + 100)),
             qPrintable(name));
    QVERIFY(QFileInfo::exists(QString::fromStdString(recording)));

    // Ending the program in Live discards the recording and remembers the patient.
    window.close();
    QVERIFY(!window.isVisible());
    QVERIFY(!QFileInfo::exists(QString::fromStdString(recording)));
    // Discarding moves the file to the trash of the temporary home under the same name; it is not
    // erased.
    QVERIFY(QFileInfo::exists(home.trashFiles() + QLatin1Char('/') + name));
    // IDs are padded to eight digits, newest first. 00000111 is the entry a fresh home starts
    // with, pushed back by 1234.
    QVERIFY(ConfigLine(home, 20).startsWith(QStringLiteral("ID history:00001234,00000111,")));
    QVERIFY(live.messages.messages.isEmpty());
}

// Cancelling the keypad after typing an ID still switches to that patient, but to the four stills
// and without starting the capture thread. The saved still is an empty file, since only its place
// in the list is checked, not its picture.
void ExaminationTest::cancelWithEnteredIdShowsThatPatient() {
    TempHome home;
    MessageRecorder messages;
    const QString save = home.dataFolder() + QStringLiteral("gazou/");
    QVERIFY(
        testing_support::WriteAll(save + QStringLiteral("2024/0000123420240615103045.jpg"), QByteArray()));
    KeypadAnswerer keypad(TypeThenPress(QStringLiteral("1234"), "cancelButton"));
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QCOMPARE(window.displayMode(), screen::DisplayMode::FourStills);
    QCOMPARE(window.library().currentId(), 1234);
    QVERIFY(!window.examination().state().CaptureThread.load());
    QCOMPARE(window.library().index().Snapshot().fourStillList[0],
             std::string("2024/0000123420240615103045.jpg"));
    window.close();
    QVERIFY(ConfigLine(home, 20).startsWith(QStringLiteral("ID history:00001234,")));
}

// With no digits typed there is no patient to switch to: the current ID stays 0, and no entry for
// it is put in front of the history's first one.
void ExaminationTest::cancelWithNothingEnteredChangesNothing() {
    TempHome home;
    MessageRecorder messages;
    KeypadAnswerer keypad(TypeThenPress({}, "cancelButton"));
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QCOMPARE(window.displayMode(), screen::DisplayMode::FourStills);
    QCOMPARE(window.library().currentId(), 0);
    window.close();
    QVERIFY(ConfigLine(home, 20).startsWith(QStringLiteral("ID history:00000111,")));
}

void ExaminationTest::selectIdFindKeepsScreen() {
    TempHome home;
    MessageRecorder messages;
    KeypadAnswerer keypad(TypeThenPress({}, "cancelButton"));
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));

    // The new answer has to be set before the click, which opens the keypad it is meant for.
    keypad.setAnswer(TypeThenPress(QStringLiteral("777"), "findButton"));
    auto* setId = window.findChild<QPushButton*>(QStringLiteral("c1034"));
    QVERIFY(setId != nullptr && setId->isVisible());
    QTest::mouseClick(setId, Qt::LeftButton);
    // The cancelled keypad of the start-up was the first answer, so the count goes to 2.
    QTRY_COMPARE(keypad.answered, 2);
    QCOMPARE(window.library().currentId(), 777);
    QCOMPARE(window.displayMode(), screen::DisplayMode::FourStills);
    window.close();
    QVERIFY(ConfigLine(home, 20).startsWith(QStringLiteral("ID history:00000777,00000111,")));
}

void ExaminationTest::recordingDotBlinksAboveTheStopButton() {
    LiveFor1234 live;
    CVistrel2Dlg& window = live.window;
    QVERIFY(live.start());
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The stop button's rectangle is kept and still holds the dot's place.
    const screen::LayoutResult& layout = window.layoutResult();
    const screen::Rect strip = layout.controls.at(screen::id::TimeStrip);
    // The strip's corner is added because the dot's centre is measured from the strip, while the
    // button's rectangle and the grabbed picture use window coordinates.
    const QPoint dot(strip.x + playback::LiveDotCentreX(layout.pictureWidth), strip.y + 12);
    const screen::Rect stop = layout.controls.at(screen::id::Stop);
    QVERIFY(stop.contains(dot.x(), dot.y()));

    // What the examiner sees there: red in odd seconds, the pale grey in even ones.
    auto seen = [&window, dot] { return window.grab().toImage().pixel(dot); };
    // The colour changes every second, so five seconds are enough to meet each of the two
    // whichever comes first.
    QTRY_VERIFY_WITH_TIMEOUT(seen() == qRgb(255, 0, 0), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(seen() == qRgb(240, 240, 240), 5000);
    window.close();
}

void ExaminationTest::recordingThatWasNeverWrittenIsNotListed_data() {
    QTest::addColumn<int>("key");
    // 0 is no key of Qt and marks the row that clicks the button.
    QTest::newRow("the stop button") << 0;
    QTest::newRow("F2") << int(Qt::Key_F2);
    QTest::newRow("F3") << int(Qt::Key_F3);
}

void ExaminationTest::recordingThatWasNeverWrittenIsNotListed() {
    QFETCH(int, key);
    LiveFor1234 live;
    CVistrel2Dlg& window = live.window;
    const TempHome& home = live.home;
    // The save folder lies below a plain file: the camera works, but no recording can be opened there.
    QVERIFY(testing_support::WriteAll(home.dataFolder() + QStringLiteral("blocked"), "x"));
    // The blocking file and this setting must both be in place before start() begins the
    // examination, which is when the recording is opened.
    QVERIFY(testing_support::WriteAll(home.dataFolder() + QStringLiteral("Vistrel_config.ini"),
                                      "SaveFolder:" + (home.dataFolder() + QStringLiteral("blocked/gazou/")).toUtf8() +
                                          "\n"));
    QVERIFY(live.start());
    QTRY_VERIFY(live.messages.messages.contains(QStringLiteral("Failed to open VideoWriter.")));
    // The capture has ended by itself, yet the screen stays in Live until the user leaves it,
    // which is what the three rows do in different ways.
    QVERIFY(!window.examination().state().CaptureThread.load());
    QCOMPARE(window.displayMode(), screen::DisplayMode::Live);

    if (key == 0) {
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("c1007")), Qt::LeftButton);
    } else {
        QTest::keyClick(&window, Qt::Key(key));
    }
    // Leaves time for a file or list entry that comes late, since the checks below are for things
    // that must not appear.
    QTest::qWait(300);
    QVERIFY(!QFileInfo::exists(QString::fromStdString(window.examination().state().recordingFile())));
    QVERIFY(window.library().index().Snapshot().idFileList.empty());
    QVERIFY(DataLines(home).isEmpty());
    window.close();
}

VISTREL_QTEST_MAIN(ExaminationTest)
#include "test_examination.moc"
