// Playing back an examination's recording on the real main window: stop button, keys, stills, markers.
#include <QApplication>
#include <QDate>
#include <QTest>

#include <opencv2/videoio.hpp>

#include "library/cell_widget.h"
#include "library/picture_widget.h"
#include "playback/slider_mapping.h"
#include "playback/time_strip.h"
#include "playback/time_strip_text.h"
#include "runner/qtest_main.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

using testing_support::LiveFor1234;
using testing_support::ReadAll;
using testing_support::TypeThenPress;

// Qt Test calls init() before and cleanup() after each test slot, so every test has its own data
// folder and window. Most tests then call runExamination() and go to Playback from there. The
// player's state is read through atomics while it runs, so values that settle later are polled
// with the QTRY macros, and values a key must set at once are compared directly.
class PlaybackTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stopButtonPlaysRecordingFromStart();
    void keysPauseStepAndSaveStills();
    void markersKeepTheirGapAndWakeTrimButton();
    void stillScreensKeepEnterAndEscapeHarmless();
    void clipFromLibraryShowsInPictureBeforeAnyExamination();

private:
    // A 5-second examination of patient 1234 under the test picture, left running.
    void runExamination();
    // The entries of the capture list on disk. It stands outside the slots section, as
    // runExamination() does, so that Qt Test does not run it as a test.
    QStringList dataLines() const;

    // Owns the data folder, the window, the keypad answerer and the message recorder of the
    // running test.
    std::unique_ptr<LiveFor1234> m_live;
    CVistrel2Dlg* m_window = nullptr;  // m_live's window
};

// The fixed 1280 by 720 size gives the mouse tests the same slider geometry each time.
void PlaybackTest::init() {
    m_live = std::make_unique<LiveFor1234>();
    m_window = &m_live->window;
    m_window->resize(1280, 720);
}

// The window is closed while m_live still holds it, and the borrowed pointer is cleared before the
// owner goes. The null check covers a call without a window.
void PlaybackTest::cleanup() {
    if (m_window) m_window->close();
    m_window = nullptr;
    m_live.reset();
}

// Reads the file anew on each call, so it can be polled. Empty pieces are dropped because the
// final newline would otherwise count as one more entry.
QStringList PlaybackTest::dataLines() const {
    return QString::fromUtf8(ReadAll(m_live->home.dataFolder() + QStringLiteral("Vistrel_data.txt")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void PlaybackTest::runExamination() {
    QVERIFY(m_live->start());
    // Waits for 5100 ms rather than 5000, so the recording is surely past the five seconds that
    // the tests expect as its length.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->examination().state().RecordingMillis.load() >= 5100, 15000);
}

void PlaybackTest::stopButtonPlaysRecordingFromStart() {
    runExamination();
    auto* stop = m_window->findChild<QPushButton*>(QStringLiteral("c1007"));
    QVERIFY(stop != nullptr && stop->isVisible());
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::Playback);
    QVERIFY(!stop->isVisible());

    // The recording is listed as the newest capture of the patient, and it plays from its start.
    const std::string recording = m_window->examination().state().recordingFile();
    // The last 31 characters are the path within the save folder: 5 for the year and slash, 22
    // digits of patient ID and time, and 4 for the extension.
    const QString relative = QString::fromStdString(recording).right(31);
    QCOMPARE(dataLines(), QStringList{relative});
    QCOMPARE(m_window->playback().state().playbackFile(), recording);
    auto& player = m_window->playback().state();
    // Five seconds at 30 frames a second make about 150 frames; the two checks allow ten either
    // way. The count is polled because the player fills it in after the mode has changed.
    QTRY_VERIFY(player.FrameCount.load() >= 140);
    QVERIFY(player.FrameCount.load() <= 160);
    QTRY_VERIFY(player.PlayPosition.load() > 10);
    // Two readings half a second apart, about 15 frames at full speed, prove that playback
    // advances by itself.
    const int earlier = player.PlayPosition.load();
    QTest::qWait(500);
    QVERIFY(player.PlayPosition.load() > earlier);
    QVERIFY(!player.Paused.load());

    // The time strip reads the position and the length; paused, it shows exactly the glyphs of that text.
    auto* timeStrip = m_window->findChild<library::CellWidget*>(QStringLiteral("c1030"));
    QVERIFY(timeStrip != nullptr && timeStrip->isVisible());
    QTest::keyClick(m_window, Qt::Key_Space);
    // Waits until the shown frame has caught up with the requested one. Without this the position
    // could still move between building the expected text and comparing the images.
    QTRY_COMPARE(player.PlayPosition.load(), player.SeekFrame.load());
    const std::string text =
        playback::PlaybackTimeText(player.PlayPosition.load(), player.FrameCount.load(), 30);
    QVERIFY2(QString::fromStdString(text).endsWith(QStringLiteral("/00:05")), text.c_str());
    // A second widget of the same size, never shown, is drawn with the same routine. Equal images
    // then mean equal text, without any reading of glyphs.
    library::CellWidget expected(nullptr, false);
    expected.resize(timeStrip->size());
    playback::DrawTimeStripText(expected, text);
    QTRY_COMPARE(timeStrip->image(), expected.image());

    // The thumbnail of the temporary recording carries the red play mark.
    auto* slot = m_window->findChild<library::CellWidget*>(QStringLiteral("c1001"));
    // Fetches the thumbnail's image on every call, so QTRY_VERIFY sees a mark that is drawn later.
    // The match is exact, so a pixel blended with its surroundings does not count.
    auto hasRedMark = [slot] {
        const QImage image = slot->image();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == qRgb(255, 10, 10)) return true;  // the temporary recording's mark
            }
        }
        return false;
    };
    QTRY_VERIFY(hasRedMark());
}

void PlaybackTest::keysPauseStepAndSaveStills() {
    runExamination();
    QTest::keyClick(m_window, Qt::Key_F2);
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::Playback);
    auto& player = m_window->playback().state();
    QTRY_VERIFY(player.PlayPosition.load() > 30);

    QTest::keyClick(m_window, Qt::Key_Space);
    // Compared directly and not polled: the key press itself has to flip the flag before it
    // returns.
    QVERIFY(player.Paused.load());
    QTest::keyClick(m_window, Qt::Key_Space);
    QVERIFY(!player.Paused.load());

    // Arrows pause on a frame measured from where the player stands.
    QTest::keyClick(m_window, Qt::Key_Space);
    // The position must be at rest before it is stored in frame, as every expected value below is
    // worked out from it.
    QTRY_COMPARE(player.PlayPosition.load(), player.SeekFrame.load());
    const int frame = player.PlayPosition.load();
    QTest::keyClick(m_window, Qt::Key_Right);
    QVERIFY(player.Paused.load());
    // The key sets SeekFrame at once and the player follows in its own time, hence a direct
    // comparison here and a polled one on the next line.
    QCOMPARE(player.SeekFrame.load(), frame + 1);
    QTRY_COMPARE(player.PlayPosition.load(), frame + 1);
    QTest::keyClick(m_window, Qt::Key_Down);
    // Down goes back a tenth of the recording and stops at frame 1. From frame 41 of 150 that is
    // 41 - 15 = 26; from frame 11 it would be -4, so it becomes 1.
    QCOMPARE(player.SeekFrame.load(), std::max(1, frame + 1 - player.FrameCount.load() / 10));
    QTRY_COMPARE(player.PlayPosition.load(), player.SeekFrame.load());

    // Enter while paused on frame 90 saves the still three seconds after the recording's start; a second
    // Enter on the same frame never overwrites it.
    QTest::keyClick(m_window, Qt::Key_Up);
    // Puts the player on a known frame directly: at 30 frames a second, frame 90 lies 3 seconds
    // after the start.
    player.SeekFrame = 90;
    QTRY_COMPARE(player.PlayPosition.load(), 90);
    QTest::keyClick(m_window, Qt::Key_Return);
    // The recording is already listed, so the first still makes two entries and the second makes
    // three.
    QTRY_COMPARE(dataLines().size(), 2);
    QTest::qWait(200);
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE(dataLines().size(), 3);

    const QString name = QString::fromStdString(m_window->examination().state().recordingFile()).section('/', -1);
    const int year = QDate::currentDate().year();
    // Takes the start time out of the recording's name. In 0000123421240615103045 the month begins
    // at position 12, then come day, hour, minute and second: 06, 15, 10, 30, 45. The year is
    // taken from the clock because a temporary recording carries 21 in place of its century.
    const QDateTime start(QDate(year, name.mid(12, 2).toInt(), name.mid(14, 2).toInt()),
                          QTime(name.mid(16, 2).toInt(), name.mid(18, 2).toInt(), name.mid(20, 2).toInt()));
    // The folder is the year of the still's own time, so a still that falls past midnight on New
    // Year's Eve is expected in the new year's folder.
    auto stillName = [](const QDateTime& t) {
        return QString::number(t.date().year()) + QStringLiteral("/00001234") +
               t.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".jpg");
    };
    QStringList lines = dataLines();
    QVERIFY2(lines.contains(stillName(start.addSecs(3))), qPrintable(lines.join(' ')));
    // Both stills come from frame 90, so the second takes the name one second later. A recording
    // started at 10:30:45 gives 10:30:48 and 10:30:49.
    QVERIFY2(lines.contains(stillName(start.addSecs(4))), qPrintable(lines.join(' ')));
}

void PlaybackTest::markersKeepTheirGapAndWakeTrimButton() {
    runExamination();
    QTest::keyClick(m_window, Qt::Key_F2);
    auto& player = m_window->playback().state();
    QTRY_VERIFY(player.FrameCount.load() > 0);
    const screen::LayoutResult& layout = m_window->layoutResult();
    auto* trim = m_window->findChild<QPushButton*>(QStringLiteral("c1028"));
    QVERIFY(trim != nullptr && trim->isVisible());
    // Until a marker has been moved the button stays disabled, though Playback already shows it.
    QTRY_VERIFY(!trim->isEnabled());

    // The drags below are sent to the main window in its own coordinates, with the markers' row 45
    // pixels under the top of the slider.
    const int markerY = layout.sliderTop + 45;
    const int left = layout.sliderLeft;
    const int width = layout.sliderWidth;
    // Two pixels inward leave the button asleep; three wake it.
    QTest::mousePress(m_window, Qt::LeftButton, {}, QPoint(left, markerY));
    QTest::mouseMove(m_window, QPoint(left + 2, markerY));
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, QPoint(left + 2, markerY));
    // Trim positions are pixels from the left end of the slider, not frames.
    QCOMPARE(player.TrimStart.load(), 2);
    // The button need not react within the mouse event, so a check made at once could pass too
    // early. The pause gives a wrong wake-up time to show.
    QTest::qWait(250);
    QVERIFY(!trim->isEnabled());
    // The second drag has to grab the marker where the first one dropped it, at offset 2.
    QTest::mousePress(m_window, Qt::LeftButton, {}, QPoint(left + 2, markerY));
    QTest::mouseMove(m_window, QPoint(left + 3, markerY));
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, QPoint(left + 3, markerY));
    QCOMPARE(player.TrimStart.load(), 3);
    QTRY_VERIFY(trim->isEnabled());

    // The end marker dragged onto the start marker stops 20 pixels short of it.
    QTest::mousePress(m_window, Qt::LeftButton, {}, QPoint(left + width, markerY));
    QTest::mouseMove(m_window, QPoint(left + 5, markerY));
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, QPoint(left + 5, markerY));
    // The start marker stands at 3, so the nearest allowed end is 3 + 20 = 23, although the mouse
    // was released at 5.
    QCOMPARE(player.TrimEnd.load(), 23);
}

void PlaybackTest::stillScreensKeepEnterAndEscapeHarmless() {
    runExamination();
    QTest::keyClick(m_window, Qt::Key_Return);
    // Enter during the examination saves a still. The recording gets its entry only when the
    // examination ends.
    QTRY_COMPARE(dataLines().size(), 1);
    QTest::keyClick(m_window, Qt::Key_F3);
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::FourStills);
    QCOMPARE(dataLines().size(), 2);  // the recording is listed too
    // The still was written to the list before the recording, so it is the first line, and it must
    // also fill the first of the four panes.
    QCOMPARE(m_window->library().index().Snapshot().fourStillList[0], dataLines().first().toStdString());

    // F3 again, Enter and Escape in the still screens do nothing, and nothing closes the window.
    for (int key : {Qt::Key_F3, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Backspace}) {
        QTest::keyClick(m_window, static_cast<Qt::Key>(key));
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->displayMode(), screen::DisplayMode::FourStills);
    }
    // F2 replays the examination's recording.
    QTest::keyClick(m_window, Qt::Key_F2);
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::Playback);
    QTRY_VERIFY(m_window->playback().state().PlayPosition.load() > 0);
    // F2 in Playback does nothing; F3 stops the player and shows the stills.
    QTest::keyClick(m_window, Qt::Key_F2);
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::Playback);
    QTest::keyClick(m_window, Qt::Key_F3);
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::FourStills);
    // Not polled: when the key press returns, the player must already have stopped.
    QVERIFY(!m_window->playback().state().PlayerThread.load());
    // No message may have come up during any of these keys.
    QVERIFY(m_live->messages.messages.isEmpty());
}


// A clip opened from the library when no examination has run yet: the player's frames reach the picture.
void PlaybackTest::clipFromLibraryShowsInPictureBeforeAnyExamination() {
    const QString relative = QStringLiteral("2026/0000123420260101160000.wmv");
    const QString clip = m_live->home.dataFolder() + QStringLiteral("gazou/") + relative;
    QVERIFY(QDir().mkpath(QFileInfo(clip).absolutePath()));
    {
        // The inner block ends the writer's life, which finishes and closes the clip before the
        // player opens it.
        cv::VideoWriter writer(clip.toStdString(), cv::VideoWriter::fourcc('W', 'M', 'V', '2'), 30, {320, 240});
        QVERIFY(writer.isOpened());
        // Sixty frames at 30 a second make a two-second clip. A matrix takes rows before columns,
        // so 240, 320 matches the writer's 320 by 240 size. The first channel ends at 59 * 4 =
        // 236, within a byte, so consecutive frames differ.
        for (int i = 0; i < 60; ++i) writer.write(cv::Mat(240, 320, CV_8UC3, cv::Scalar(i * 4, 100, 200)));
    }
    // Cancelling the keypad starts no examination, so the window comes up in FourStills and no
    // earlier recording can have supplied the picture.
    m_live->keypad.setAnswer(TypeThenPress(QStringLiteral("1234"), "cancelButton"));
    QVERIFY(testing_support::StartPastKeypad(*m_window, m_live->keypad));
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::FourStills);

    // OpenCapture() takes the path relative to the save folder, the form used in the capture list.
    m_window->OpenCapture(relative.toStdString());
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::Playback);
    auto* picture = m_window->findChild<library::PictureWidget*>(QStringLiteral("c1020"));
    QVERIFY(picture != nullptr);
    // Frames arrive after the mode has changed, so the first one is awaited. Its size then shows
    // that it comes from this clip.
    QTRY_VERIFY_WITH_TIMEOUT(!picture->frame().isNull(), 5000);
    QCOMPARE(picture->frame().size(), QSize(320, 240));
}

VISTREL_QTEST_MAIN(PlaybackTest)
#include "test_playback.moc"
