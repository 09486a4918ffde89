// The trim button and save as on the real main window: a generated clip of the library, markers moved with
// the mouse, the copy listed, and the files checked with ffprobe.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "clip_fixture.h"
#include "playback/export_progress.h"
#include "playback/slider_drag.h"
#include "playback/trim_dialog.h"
#include "runner/qtest_main.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

using testing_support::KeypadAnswerer;
using testing_support::MessageRecorder;
using testing_support::PatternCamera;
using testing_support::Probe;
using testing_support::ReadAll;
using testing_support::RunFfprobe;
using testing_support::TempHome;
using testing_support::TypeThenPress;

namespace {

const QString kRecording = QStringLiteral("2024/0000123420240615103045.wmv");
constexpr int kRecordingFrames = 90;

}  // namespace

class TrimWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void trimButtonSavesTheMarkedRange();
    void saveAsExportsTheTargetCellsRecording();
    void saveAsOffersAnH264Mp4();
    void exportWindowClosedMidExportKeepsTheWindowWaiting();
    void wholeClipIsKeptOrRefused_data();
    void wholeClipIsKeptOrRefused();
    void resizingTheWindowKeepsTheMarkedFrames_data();
    void resizingTheWindowKeepsTheMarkedFrames();

private:
    QString saveFolder() const { return m_home->dataFolder() + QStringLiteral("gazou/"); }
    QStringList dataLines() const {
        return QString::fromUtf8(ReadAll(m_home->dataFolder() + QStringLiteral("Vistrel_data.txt")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The thumbnail slot showing the capture, or -1.
    int slotOf(const QString& fullPath) const {
        for (int k = 0; k < 10; ++k) {
            if (m_window->library().views().CellPath(k) == fullPath.toStdString()) return k;
        }
        return -1;
    }

    // Waits until a range copy started by the trim button has ended and been followed (its dialog is gone).
    bool trimEnded() const {
        return QTest::qWaitFor([this] { return m_window->findChild<playback::CTrimChan*>() == nullptr; }, 60000);
    }
    // Drags a trim marker on the lower track from one slider pixel to another.
    void dragMarker(int from, int to) {
        const screen::LayoutResult& layout = m_window->layoutResult();
        const int y = layout.sliderTop + 45;
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(layout.sliderLeft + from, y));
        QTest::mouseMove(m_window.get(), QPoint(layout.sliderLeft + to, y));
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(layout.sliderLeft + to, y));
    }
    // Resizes the window (an empty size: maximises it) and waits until it is laid out and its strips were
    // drawn for the new size.
    void resizeTo(QSize size) {
        if (size.isEmpty()) {
            m_window->showMaximized();
            QTRY_VERIFY(m_window->isMaximized());
        } else {
            m_window->showNormal();
            m_window->resize(size);
            QTRY_COMPARE(m_window->size(), size);
        }
        QTRY_COMPARE(m_window->layoutResult().clientWidth, m_window->width());
        QTest::qWait(350);  // ticks of the 100 ms timer redraw the slider and the trim button
    }

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<KeypadAnswerer> m_keypad;
    std::unique_ptr<CVistrel2Dlg> m_window;
};

// The clip lies in the save folder's year folder before the program starts; the start-up's rebuild lists
// it, and patient 1234's captures are shown.
void TrimWindowTest::init() {
    m_home = std::make_unique<TempHome>();
    QVERIFY(testing_support::WriteClip(saveFolder() + kRecording, kRecordingFrames));
    m_messages = std::make_unique<MessageRecorder>();
    m_keypad = std::make_unique<KeypadAnswerer>(TypeThenPress(QStringLiteral("1234"), "cancelButton"));
    m_window = std::make_unique<CVistrel2Dlg>(PatternCamera(), m_home->dataFolder().toStdString());
    m_window->resize(1280, 720);
    QVERIFY(testing_support::StartPastKeypad(*m_window, *m_keypad));
    QTRY_VERIFY(slotOf(saveFolder() + kRecording) >= 0);
}

void TrimWindowTest::cleanup() {
    if (m_window) m_window->close();
    m_window.reset();
    m_keypad.reset();
    m_messages.reset();
    m_home.reset();
}

void TrimWindowTest::trimButtonSavesTheMarkedRange() {
    m_window->OpenCapture(kRecording.toStdString());
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::Playback);
    auto& player = m_window->playback().state();
    QTRY_COMPARE(player.FrameCount.load(), kRecordingFrames);

    // The start marker to a quarter of the slider, the end marker to three quarters.
    const screen::LayoutResult& layout = m_window->layoutResult();
    const int markerY = layout.sliderTop + 45;
    const int left = layout.sliderLeft;
    const int width = layout.sliderWidth;
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(left, markerY));
    QTest::mouseMove(m_window.get(), QPoint(left + width / 4, markerY));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(left + width / 4, markerY));
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(left + width, markerY));
    QTest::mouseMove(m_window.get(), QPoint(left + width * 3 / 4, markerY));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(left + width * 3 / 4, markerY));
    const int start = player.TrimStart.load();
    const int end = player.TrimEnd.load();
    QCOMPARE(start, width / 4);
    QCOMPARE(end, width * 3 / 4);

    auto* trim = m_window->findChild<QPushButton*>(QStringLiteral("c1028"));
    QVERIFY(trim != nullptr && trim->isVisible());
    QTRY_VERIFY(trim->isEnabled());
    // The copy runs behind its progress dialog, which closes itself once the copy is complete.
    QTest::mouseClick(trim, Qt::LeftButton);
    QVERIFY(trimEnded());
    QVERIFY2(m_messages->messages.isEmpty(), qPrintable(m_messages->messages.join('\n')));

    // The start marker lies less than a second into the clip: the copy is named one second after it.
    const QString copy = QStringLiteral("2024/0000123420240615103046.wmv");
    const QString copyPath = saveFolder() + copy;
    QVERIFY(QFileInfo::exists(copyPath));
    QVERIFY2(dataLines().contains(copy), qPrintable(dataLines().join(' ')));
    QTRY_VERIFY(slotOf(copyPath) >= 0);
    // Nothing else was left beside it.
    QCOMPARE(QDir(saveFolder() + QStringLiteral("2024")).entryList(QDir::Files).size(), 2);

    const int expected = (end - start) * kRecordingFrames / width;
    const Probe probe = RunFfprobe(copyPath);
    QCOMPARE(probe.codec, QStringLiteral("wmv2"));
    QVERIFY2(std::abs(probe.frames - expected) <= 1,
             qPrintable(QStringLiteral("%1 frames, %2 expected").arg(probe.frames).arg(expected)));
    // The player went on with the source.
    QCOMPARE(QString::fromStdString(m_window->playback().playbackFile()), saveFolder() + kRecording);

    // The presses on the slider made it the target cell: save as offers the clip in the player.
    QCOMPARE(m_window->library().targetCell(), playback::kTargetSlider);
    QString proposed;
    m_window->SetSaveFileChooser([&](QWidget*, const playback::SaveFileQuestion& question) {
        proposed = question.defaultName;
        return QString();  // cancelled
    });
    QVERIFY(m_window->commands().trigger(screen::Command::SaveAs));
    QCOMPARE(proposed, QStringLiteral("0000123420240615103045.mp4"));
}

// Markers at both ends (the button sleeps then; the command can still arrive): a temporary recording is kept
// whole under its permanent name and listed, a permanent one is answered with "same length ?".
void TrimWindowTest::wholeClipIsKeptOrRefused_data() {
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("message");
    QTest::newRow("temporary") << QStringLiteral("2024/0000123421240615110000.wmv")
                               << QStringLiteral("2024/0000123420240615110000.wmv") << QString();
    QTest::newRow("permanent") << kRecording << QString() << QStringLiteral("same length ?");
}

void TrimWindowTest::wholeClipIsKeptOrRefused() {
    QFETCH(QString, clip);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    if (clip != kRecording) {
        QVERIFY(testing_support::WriteClip(saveFolder() + clip, kRecordingFrames));
        m_window->library().RebuildIndex();
    }
    const QStringList before = dataLines();
    m_window->OpenCapture(clip.toStdString());
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::Playback);
    auto& player = m_window->playback().state();
    QTRY_COMPARE(player.FrameCount.load(), kRecordingFrames);
    QCOMPARE(player.TrimStart.load(), 0);
    QCOMPARE(player.TrimEnd.load(), player.SliderWidth.load());

    QVERIFY(m_window->commands().trigger(screen::Command::TrimSave));
    if (kept.isEmpty()) {
        QCOMPARE(m_messages->messages, QStringList{message});
        QCOMPARE(dataLines(), before);
        return;
    }
    QVERIFY2(m_messages->messages.isEmpty(), qPrintable(m_messages->messages.join('\n')));
    QVERIFY(!m_window->playback().player().running());
    QVERIFY(dataLines().contains(kept));
    QTRY_VERIFY(slotOf(saveFolder() + kept) >= 0);
    QCOMPARE(RunFfprobe(saveFolder() + kept).frames, kRecordingFrames);
}

// The markers mark frames of the clip, not places on the screen: shrinking the window and making it large
// again leaves them on the same frames and the trim button as it was, and the trim saves what was marked.
void TrimWindowTest::resizingTheWindowKeepsTheMarkedFrames_data() {
    QTest::addColumn<bool>("marked");
    QTest::newRow("markers at both ends, the trim button asleep") << false;
    QTest::newRow("a marked middle") << true;
}

void TrimWindowTest::resizingTheWindowKeepsTheMarkedFrames() {
    QFETCH(bool, marked);
    m_window->OpenCapture(kRecording.toStdString());
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::Playback);
    auto& player = m_window->playback().state();
    QTRY_COMPARE(player.FrameCount.load(), kRecordingFrames);
    auto* trim = m_window->findChild<QPushButton*>(QStringLiteral("c1028"));
    QVERIFY(trim != nullptr);
    const int width = m_window->layoutResult().sliderWidth;
    if (marked) {
        dragMarker(0, width / 4);
        dragMarker(width, width * 3 / 4);
    }
    QTRY_COMPARE(trim->isEnabled(), marked);
    const int startFrame = player.trimStartFrame();
    const int endFrame = player.trimEndFrame();
    if (marked) {
        QVERIFY(startFrame > 0 && endFrame < kRecordingFrames);
    } else {
        QCOMPARE(startFrame, 0);
        QCOMPARE(endFrame, kRecordingFrames);
    }

    // The smallest the window can be, maximised, the smallest again, and two ordinary sizes.
    const QSize smallest(screen::kMinimumClientWidth, screen::kMinimumClientHeight);
    for (const QSize size : {smallest, QSize(), smallest, QSize(1280, 720), QSize(1600, 900)}) {
        const QString at = size.isEmpty() ? QStringLiteral("maximised")
                                          : QStringLiteral("at %1x%2").arg(size.width()).arg(size.height());
        resizeTo(size);
        QVERIFY2(player.trimStartFrame() == startFrame, qPrintable(at));
        QVERIFY2(player.trimEndFrame() == endFrame, qPrintable(at));
        QVERIFY2(trim->isEnabled() == marked, qPrintable(at));
        QVERIFY2(m_window->playback().slider().trimButtonEnabled() == marked, qPrintable(at));
    }

    // The trim works on what was marked, at whatever size the window now has.
    QVERIFY(m_window->commands().trigger(screen::Command::TrimSave));
    QVERIFY(trimEnded());
    const QStringList files = QDir(saveFolder() + QStringLiteral("2024")).entryList(QDir::Files);
    if (!marked) {
        QCOMPARE(m_messages->messages, QStringList{QStringLiteral("same length ?")});
        QCOMPARE(files, QStringList{kRecording.section(QLatin1Char('/'), 1)});
        return;
    }
    QVERIFY2(m_messages->messages.isEmpty(), qPrintable(m_messages->messages.join('\n')));
    QCOMPARE(files.size(), 2);
    const QString copy = saveFolder() + QStringLiteral("2024/0000123420240615103046.wmv");
    QVERIFY(files.contains(QStringLiteral("0000123420240615103046.wmv")));
    QCOMPARE(RunFfprobe(copy).frames, endFrame - startFrame);
}

void TrimWindowTest::saveAsExportsTheTargetCellsRecording() {
    QTemporaryDir outside;
    const QString target = QDir(outside.path()).filePath(QStringLiteral("exported.mp4"));
    playback::SaveFileQuestion asked;
    int questions = 0;
    m_window->SetSaveFileChooser([&](QWidget*, const playback::SaveFileQuestion& question) {
        asked = question;
        ++questions;
        return target;
    });

    const int slot = slotOf(saveFolder() + kRecording);
    QVERIFY(slot >= 0);
    m_window->library().targetCell() = slot;
    QAction* saveAs = m_window->commands().action(screen::Command::SaveAs);
    QVERIFY(saveAs != nullptr);
    int ends = 0;
    connect(m_window.get(), &CVistrel2Dlg::saveAsEnded, this, [&ends] { ++ends; });
    saveAs->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 60000);

    QCOMPARE(questions, 1);
    QCOMPARE(asked.defaultName, QStringLiteral("0000123420240615103045.mp4"));
    QVERIFY2(m_messages->messages.isEmpty(), qPrintable(m_messages->messages.join('\n')));
    const Probe probe = RunFfprobe(target);
    QCOMPARE(probe.codec, QStringLiteral("mpeg4"));
    QCOMPARE(probe.frames, kRecordingFrames);
    // Nothing is listed for a copy outside the library.
    QCOMPARE(dataLines(), QStringList{kRecording});

    // An empty slot asks nothing.
    m_window->library().targetCell() = 9;
    QVERIFY(m_window->library().views().CellIsEmpty(9));
    saveAs->trigger();
    QCOMPARE(questions, 1);
}

// The save dialog of a recording offers today's MPEG-4 movie first and an H.264 movie beside it; chosen, the
// H.264 filter makes the export an H.264 MP4 of every frame, written under a temporary name and renamed.
void TrimWindowTest::saveAsOffersAnH264Mp4() {
    QTemporaryDir outside;
    const QString target = QDir(outside.path()).filePath(QStringLiteral("exported-h264.mp4"));
    QString offered;
    m_window->SetSaveFileChooser([&](QWidget*, const playback::SaveFileQuestion& question) {
        offered = question.filter;
        const QStringList filters = question.filter.split(QStringLiteral(";;"));
        if (question.chosenFilter != nullptr && filters.size() == 2) *question.chosenFilter = filters[1];
        return target;
    });

    const int slot = slotOf(saveFolder() + kRecording);
    QVERIFY(slot >= 0);
    m_window->library().targetCell() = slot;
    QList<playback::SaveAsResult> ends;
    connect(m_window.get(), &CVistrel2Dlg::saveAsEnded, this,
            [&ends](playback::SaveAsResult result) { ends << result; });
    QVERIFY(m_window->commands().trigger(screen::Command::SaveAs));
    QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, 60000);

    QCOMPARE(ends.first(), playback::SaveAsResult::kSaved);
    QCOMPARE(offered, QStringLiteral("movie (*.mp4);;H.264 movie (*.mp4)"));
    QVERIFY2(m_messages->messages.isEmpty(), qPrintable(m_messages->messages.join('\n')));
    const Probe probe = RunFfprobe(target);
    QCOMPARE(probe.codec, QStringLiteral("h264"));
    QCOMPARE(probe.frames, kRecordingFrames);
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("exported-h264.mp4")});
    QCOMPARE(dataLines(), QStringList{kRecording});
}

// The export runs behind its progress window while the window's event loop goes on. Closed by the examiner
// midway, the progress window leaves the main window taking no input (a key that would leave Playback does
// nothing) until the export has ended; then the file is complete and the end is told once.
void TrimWindowTest::exportWindowClosedMidExportKeepsTheWindowWaiting() {
    QTemporaryDir outside;
    const QString target = QDir(outside.path()).filePath(QStringLiteral("closed.mp4"));
    m_window->SetSaveFileChooser([&](QWidget*, const playback::SaveFileQuestion&) { return target; });
    QList<playback::SaveAsResult> ends;
    connect(m_window.get(), &CVistrel2Dlg::saveAsEnded, this,
            [&ends](playback::SaveAsResult result) { ends << result; });
    m_window->OpenCapture(kRecording.toStdString());
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::Playback);
    m_window->library().targetCell() = playback::kTargetSlider;

    QVERIFY(m_window->commands().trigger(screen::Command::SaveAs));
    // The command returned with the export under way: nothing of its end has been followed yet.
    auto* progress = m_window->findChild<playback::CExportProgress*>();
    QVERIFY(progress != nullptr);
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->windowTitle(), QStringLiteral("MP4 save"));
    QCOMPARE(QApplication::activeModalWidget(), progress);
    QVERIFY(!m_window->isEnabled());
    QVERIFY(ends.isEmpty());

    // At the first percentage on screen the examiner closes the window and presses F3 (in Playback: stop the
    // player and show the stills).
    QList<int> shown;
    bool closedMidExport = false;
    connect(progress, &playback::CExportProgress::percentShown, progress, [&](int percent) {
        shown << percent;
        if (closedMidExport) return;
        closedMidExport = ends.isEmpty() && progress->close();
        QVERIFY(QApplication::activeModalWidget() != nullptr);
        QTest::keyClick(m_window.get(), Qt::Key_F3);
    });
    bool blockedUntilTheEnd = true;
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (ends.isEmpty() && (m_window->isEnabled() || QApplication::activeModalWidget() == nullptr))
                blockedUntilTheEnd = false;
            return !ends.isEmpty();
        },
        60000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QVERIFY(!shown.isEmpty());
    QVERIFY(closedMidExport);
    QVERIFY(blockedUntilTheEnd);
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::Playback);
    QCOMPARE(ends, QList<playback::SaveAsResult>{playback::SaveAsResult::kSaved});
    QVERIFY(m_window->isEnabled());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY2(m_messages->messages.isEmpty(), qPrintable(m_messages->messages.join('\n')));
    const Probe probe = RunFfprobe(target);
    QCOMPARE(probe.codec, QStringLiteral("mpeg4"));
    QCOMPARE(probe.frames, kRecordingFrames);
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{QStringLiteral("closed.mp4")});
}

VISTREL_QTEST_MAIN(TrimWindowTest)
#include "test_trim_window.moc"
