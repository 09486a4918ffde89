// SIGTERM ends the program in order in every state it can be in: while it starts, with a start-up message
// open, with the keypad open, with a worker's message box open, during a live examination, during
// playback, during an MP4 export (its progress window shown, or closed by the examiner) and while the end
// of a change of a recording's ID is being told.
#include <signal.h>

#include <memory>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include "clip_fixture.h"
#include "dialogs/keypad_get_id.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "playback/export_progress.h"
#include "playback/slider_drag.h"
#include "runner/qtest_main.h"
#include "screen/cell_menus.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

using testing_support::AnswerPopup;
using testing_support::ClickPopupItem;
using testing_support::DialogAnswerer;
using testing_support::KeypadAnswerer;
using testing_support::PatternCamera;
using testing_support::ReadAll;
using testing_support::SignalWhen;
using testing_support::TempHome;
using testing_support::TypeOnKeys;
using testing_support::TypeThenPress;

class TerminationTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void signalWhileTheProgramStartsEndsIt();
    void signalWhileNowRunningIsOpenEndsTheSecondCopy();
    void signalDuringAStartUpMessageEndsTheProgram_data();
    void signalDuringAStartUpMessageEndsTheProgram();
    void signalEndsTheWindowInOrder_data();
    void signalEndsTheWindowInOrder();
    void signalWhileAChangeOfIdIsToldEndsInOrder_data();
    void signalWhileAChangeOfIdIsToldEndsInOrder();
};

namespace {

QString SaveFolderLine(const TempHome& home) {
    QStringDecoder decoder("Shift_JIS");
    const QStringList lines =
        QString(decoder(ReadAll(home.dataFolder() + QStringLiteral("Vistrel_config.ini")))).split('\n');
    return lines.value(18);
}

// Whether the process has a handler for SIGTERM (bit 15 of SigCgt in its status).
bool CatchesTerm(qint64 pid) {
    const QByteArray status = ReadAll(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith("SigCgt:")) continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (1ULL << (SIGTERM - 1))) != 0;
    }
    return false;
}

// Reads the program's standard error until one of the message lines shows; true when one did.
bool WaitForMessage(QProcess& process, QByteArray& said, const QStringList& texts) {
    return QTest::qWaitFor(
        [&] {
            said += process.readAllStandardError();
            const QString lines = QString::fromUtf8(said);
            for (const QString& text : texts) {
                if (lines.contains(QStringLiteral("vistrel: message: ") + text)) return true;
            }
            return false;
        },
        20000);
}

bool MessageBoxShowing(const QString& textStart) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box != nullptr && box->isVisible() && box->text().startsWith(textStart);
}

QStringList SortedDataLines(const TempHome& home) {
    QStringList lines = QString::fromUtf8(ReadAll(home.dataFolder() + QStringLiteral("Vistrel_data.txt")))
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

}  // namespace

void TerminationTest::cleanup() {
    platform::SetMessagesEnded(false);
}

void TerminationTest::signalWhileTheProgramStartsEndsIt() {
    TempHome home;
    QProcess process;
    QVERIFY(testing_support::StartProgram(process, home.dataFolder()));
    // As soon as the program listens for the request, long before its window is up.
    QTRY_VERIFY_WITH_TIMEOUT(CatchesTerm(process.processId()), 10000);
    process.terminate();
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(SaveFolderLine(home).endsWith(QStringLiteral("gazou/")));
}

void TerminationTest::signalWhileNowRunningIsOpenEndsTheSecondCopy() {
    TempHome home;
    platform::SingleInstance first(QStringLiteral("Vistrel Version3.5 - 2026/10/11"), home.dataFolder());
    QVERIFY(first.acquire());
    QProcess second;
    QVERIFY(testing_support::StartProgram(second, home.dataFolder()));
    // The box is up once its text is on standard error.
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += second.readAllStandardError()).contains("Now running !"), 10000);
    QTest::qWait(200);
    second.terminate();
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
}

void TerminationTest::signalDuringAStartUpMessageEndsTheProgram_data() {
    // What the data folder holds before the start, and the start of the message it makes the program show
    // (%1 stands for the data folder).
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message");
    QTest::newRow("the data file can't be written") << "data file is a folder"
                                                    << "%1Vistrel_data.txt can't be written.";
    QTest::newRow("the capture size setting is damaged (LoadCon)")
        << "damaged capture size"
        << "LoadCon %1Vistrel_config.ini is destroyed.";
    QTest::newRow("the configuration can't be read") << "configuration is a folder"
                                                     << "%1Vistrel_config.ini can't be read.";
    QTest::newRow("the save folder is another computer's (first of two notices)")
        << "windows folders" << QString::fromUtf8("設定「SaveFolder:C:\\Quorvane\\gazou\\」");
    QTest::newRow("the backup folder is another computer's")
        << "windows backup folder" << QString::fromUtf8("設定「BackupFolder:D:\\backup\\」");
    QTest::newRow("another copy runs on the data folder") << "another copy"
                                                          << "Now running !";
    // Told once the keypad is up, from inside the keypad's own loop.
    QTest::newRow("the archive's settings can't be used") << "archive port not a port"
                                                          << "The archive is not used: ";
}

void TerminationTest::signalDuringAStartUpMessageEndsTheProgram() {
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    TempHome home;
    const QString data = home.dataFolder();
    const QString config = data + QStringLiteral("Vistrel_config.ini");
    message.replace(QStringLiteral("%1"), data);
    QByteArray configBefore;
    std::unique_ptr<platform::SingleInstance> otherCopy;
    if (fixture == "data file is a folder") {
        QVERIFY(QDir().mkpath(data + QStringLiteral("Vistrel_data.txt")));
    } else if (fixture == "damaged capture size") {
        configBefore = "Camera Number:0\n(*)Video Capture size(x,y):1280\n";
    } else if (fixture == "configuration is a folder") {
        QVERIFY(QDir().mkpath(config));
    } else if (fixture == "windows folders") {
        configBefore = "Camera Number:0\r\nSaveFolder:C:\\Quorvane\\gazou\\\r\nBackupFolder:D:\\backup\\\r\n";
    } else if (fixture == "windows backup folder") {
        configBefore = "Camera Number:0\r\nBackupFolder:D:\\backup\\\r\n";
    } else if (fixture == "archive port not a port") {
        configBefore = "Camera Number:0\nPACS AE title:ARCHIVE\nPACS host:127.0.0.1\nPACS port:http\n";
    } else {
        otherCopy = std::make_unique<platform::SingleInstance>(
            QStringLiteral("Vistrel Version3.5 - 2026/10/11"), data);
        QVERIFY(otherCopy->acquire());
    }
    if (!configBefore.isEmpty()) QVERIFY(testing_support::WriteAll(config, configBefore));

    // Each start shows the message again (its cause is still there) and must end on the first request, and
    // the copy ended before must not be taken for one that still runs.
    const int starts = otherCopy ? 1 : 2;
    for (int start = 1; start <= starts; ++start) {
        QProcess process;
        QVERIFY(testing_support::StartProgram(process, data));
        QByteArray said;
        const bool shown = WaitForMessage(process, said, {message, QStringLiteral("Now running !")});
        QVERIFY2(shown, said.constData());
        if (fixture != "another copy") QVERIFY2(!said.contains("Now running !"), said.constData());
        QVERIFY2(said.contains(message.toUtf8()), said.constData());
        QTest::qWait(200);  // the line is written as the box opens
        process.terminate();
        QVERIFY2(process.waitForFinished(5000), qPrintable(QStringLiteral("start %1 still runs").arg(start)));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }
    if (fixture == "data file is a folder") {
        // The window was up: it ended in order and wrote the settings.
        QVERIFY(SaveFolderLine(home).endsWith(QStringLiteral("gazou/")));
    } else if (fixture == "damaged capture size") {
        QCOMPARE(ReadAll(config), configBefore);  // left for the examiner to inspect
    }
}

void TerminationTest::signalEndsTheWindowInOrder_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("the patient-ID keypad is open") << "keypad";
    QTest::newRow("the capture loop's \"no camera!!\" is open") << "no camera";
    QTest::newRow("a still that could not be saved is being reported") << "still error";
    QTest::newRow("a live examination runs") << "live";
    QTest::newRow("a recording plays") << "playback";
    QTest::newRow("an MP4 export runs") << "export";
    QTest::newRow("an MP4 export runs after its window was closed") << "export, closed";
}

void TerminationTest::signalEndsTheWindowInOrder() {
    QFETCH(QString, state);
    TempHome home;
    const QString save = home.dataFolder() + QStringLiteral("gazou/");
    shell::Options options = PatternCamera();
    if (state == "no camera")
        options.cameraSource = (save + QStringLiteral("no-such-camera.wmv")).toStdString();
    if (state == "still error") {
        // Every still name of patient 1234 for the next two minutes is taken by a folder: the stills cannot
        // be written, the recording can.
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = 0; s < 120; ++s) {
            const QDateTime t = now.addSecs(s);
            QVERIFY(QDir().mkpath(save + t.toString(QStringLiteral("yyyy/'00001234'yyyyMMddhhmmss'.jpg'"))));
        }
    }

    // An export works on a clip of the library, long enough to be cut short.
    const bool exporting = state.startsWith(QStringLiteral("export"));
    const QString clip = QStringLiteral("2024/0000123420240615103045.wmv");
    constexpr int kClipFrames = 300;
    if (exporting) QVERIFY(testing_support::WriteClip(save + clip, kClipFrames));
    QTemporaryDir outside;
    const QString exported = QDir(outside.path()).filePath(QStringLiteral("exported.mp4"));

    KeypadAnswerer keypad(state == "keypad" ? KeypadAnswerer::Answer([](dialogs::CGetNewID*) {})
                          : exporting       ? TypeThenPress(QStringLiteral("1234"), "cancelButton")
                                            : TypeThenPress(QStringLiteral("1234"), "startCaptureButton"));
    CVistrel2Dlg window(options, home.dataFolder().toStdString());
    platform::TerminationSignals termination([&window] { window.TerminationRequested(); });

    std::function<bool()> ready;
    if (state == "keypad") {
        ready = [&keypad] { return keypad.answered == 1; };
    } else if (state == "no camera") {
        ready = [] { return MessageBoxShowing(QStringLiteral("no camera!!")); };
    } else if (state == "still error") {
        ready = [] { return MessageBoxShowing(QStringLiteral("Failed to save the still image.")); };
    } else if (state == "live") {
        ready = [&window] { return window.examination().state().RecordingMillis.load() > 500; };
    } else if (state == "playback") {
        ready = [&window] {
            return window.displayMode() == screen::DisplayMode::Playback &&
                   window.playback().state().PlayPosition.load() > 5;
        };
    } else {
        // Once the export has shown progress (or was closed), before its end has been followed.
        ready = [&window, &state] {
            const auto* progress = window.findChild<playback::CExportProgress*>();
            if (progress == nullptr || progress->jobHasEnded()) return false;
            return state == "export" ? progress->shownPercent() > 0 : progress->closedByExaminer();
        };
    }
    SignalWhen signal(ready);

    QVERIFY(window.OnInitDialog());
    if (state == "still error") {
        QTRY_VERIFY_WITH_TIMEOUT(window.examination().state().RecordingMillis.load() > 0, 10000);
        QTest::keyClick(&window, Qt::Key_Return);
    } else if (state == "playback") {
        QTRY_VERIFY_WITH_TIMEOUT(window.examination().state().RecordingMillis.load() > 1000, 10000);
        QTest::keyClick(&window, Qt::Key_F2);
    } else if (exporting) {
        QTRY_COMPARE_WITH_TIMEOUT(keypad.answered, 1, 10000);
        window.OpenCapture(clip.toStdString());
        QCOMPARE(window.displayMode(), screen::DisplayMode::Playback);
        window.library().targetCell() = playback::kTargetSlider;
        window.SetSaveFileChooser(
            [&exported](QWidget*, const playback::SaveFileQuestion&) { return exported; });
        QVERIFY(window.commands().trigger(screen::Command::SaveAs));
        auto* progress = window.findChild<playback::CExportProgress*>();
        QVERIFY(progress != nullptr && progress->isVisible());
        if (state == "export, closed") QVERIFY(progress->close());
    }

    QTRY_VERIFY_WITH_TIMEOUT(signal.raised(), 15000);
    // Ended in order: the window is gone, the workers have stopped, the settings are written.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(!window.examination().state().CaptureThread.load());
    QVERIFY(!window.playback().state().PlayerThread.load());
    QVERIFY(SaveFolderLine(home).endsWith(QStringLiteral("gazou/")));
    if (exporting) {
        // The export was cancelled with the rest: nothing partial is left, and a target that is there (had it
        // ended first) is the whole clip.
        const QStringList left = QDir(outside.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty() || left == QStringList{QStringLiteral("exported.mp4")},
                 qPrintable(left.join(' ')));
        if (!left.isEmpty()) QCOMPARE(testing_support::RunFfprobe(exported).frames, kClipFrames);
    }
}

void TerminationTest::signalWhileAChangeOfIdIsToldEndsInOrder_data() {
    // Whether a clip of the new name is there before the change, and how the box at the end of the change
    // ends. The trash takes nothing, so either way the change ends with a box.
    QTest::addColumn<bool>("newNameTaken");
    QTest::addColumn<QString>("told");
    QTest::newRow("changed, the old clip kept beside the new one")
        << false << "It was kept beside the video with the new ID.";
    QTest::newRow("not changed, the clip of the new name kept")
        << true << "It was kept, and the ID was not changed.";
}

// The change of a recording's ID has copied, checked and filed the clip (or given up) and is telling the
// examiner so: the program ends in order, and the files and the data file are those of a change made
// whole or not at all, with no copy left behind.
void TerminationTest::signalWhileAChangeOfIdIsToldEndsInOrder() {
    QFETCH(bool, newNameTaken);
    QFETCH(QString, told);
    TempHome home;
    const QString year = home.dataFolder() + QStringLiteral("gazou/2024/");
    const QString clip = QStringLiteral("0000123420240615104000.wmv");
    const QString moved = QStringLiteral("0000432120240615104000.wmv");
    constexpr int kClipFrames = 30;
    QVERIFY(testing_support::WriteClip(year + clip, kClipFrames));
    if (newNameTaken) QVERIFY(testing_support::WriteClip(year + moved, 10));
    const QByteArray clipBefore = ReadAll(year + clip);
    const QByteArray movedBefore = ReadAll(year + moved);
    QVERIFY(home.blockTrash());

    KeypadAnswerer keypad(TypeThenPress(QStringLiteral("1234"), "cancelButton"));
    CVistrel2Dlg window({}, home.dataFolder().toStdString());
    window.resize(1280, 720);
    platform::TerminationSignals termination([&window] { window.TerminationRequested(); });
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    const QStringList linesBefore = SortedDataLines(home);
    QVERIFY2(linesBefore.contains(QStringLiteral("2024/") + clip), qPrintable(linesBefore.join(' ')));
    window.OpenCapture((QStringLiteral("2024/") + clip).toStdString());
    QCOMPARE(window.displayMode(), screen::DisplayMode::Playback);

    // "overwrite OK?" answered Yes on its box, the new ID typed on the keypad's keys; SIGTERM once the box
    // that tells the end of the change is open.
    DialogAnswerer<QMessageBox> overwrite([](QMessageBox* box) {
        if (box->text() == QStringLiteral("overwrite OK?"))
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    DialogAnswerer<dialogs::CGetID> ids([](dialogs::CGetID* k) {
        TypeOnKeys(k, QStringLiteral("4321"));
        testing_support::ClickButton(k, "okButton");
    });
    SignalWhen signal([&told] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box != nullptr && box->isVisible() && box->text().endsWith(told);
    });
    const screen::Rect view = *window.layoutResult().cellRects[static_cast<std::size_t>(screen::kViewCell)];
    const QPoint viewCentre(view.x + view.w / 2, view.y + view.h / 2);
    const QStringList menu = AnswerPopup([&] { QTest::mouseClick(&window, Qt::RightButton, {}, viewCentre); },
                                         [](QMenu* popup) { ClickPopupItem(popup, screen::menu::ChangeId); });
    QVERIFY(!menu.isEmpty());
    QCOMPARE(ids.answered, 1);

    QTRY_VERIFY_WITH_TIMEOUT(signal.raised(), 60000);
    // Ended in order: the window and every box are gone, the player has stopped, the settings are written.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(!window.playback().state().PlayerThread.load());
    QVERIFY(!window.playback().player().running());
    QVERIFY(SaveFolderLine(home).endsWith(QStringLiteral("gazou/")));
    // Both clips and nothing else: no copy staged for the change is left.
    QCOMPARE(QDir(year).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{clip, moved}));
    QCOMPARE(ReadAll(year + clip), clipBefore);
    if (newNameTaken) {
        // Not changed at all.
        QCOMPARE(ReadAll(year + moved), movedBefore);
        QCOMPARE(SortedDataLines(home), linesBefore);
    } else {
        // Changed whole: the new clip complete and listed, the old one listed beside it.
        QCOMPARE(testing_support::RunFfprobe(year + moved).frames, kClipFrames);
        QStringList lines = linesBefore;
        lines << QStringLiteral("2024/") + moved;
        lines.sort();
        QCOMPARE(SortedDataLines(home), lines);
    }
}

VISTREL_QTEST_MAIN(TerminationTest)
#include "test_termination.moc"
