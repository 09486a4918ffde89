// An examination killed mid-recording (SIGKILL, a crash, a power cut): at the next start its recording is
// listed as the temporary recording it is and plays to where the crash cut it.
#include <QProcess>
#include <QTest>

#include "runner/qtest_main.h"
#include "shell/main_window.h"
#include "shell_test_support.h"
#include "storage/capture_names.h"

using testing_support::KeypadAnswerer;
using testing_support::MessageRecorder;
using testing_support::TempHome;
using testing_support::TypeThenPress;

class CrashRecoveryTest : public QObject {
    Q_OBJECT
private slots:
    void recordingCutByAKillIsListedAndPlaysToItsEnd();
};

namespace {

// Frames an independent decoder reads from the clip.
int FramesFfprobeReads(const QString& clip) {
    QProcess probe;
    probe.start(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
         QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
         QStringLiteral("stream=nb_read_frames"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), clip});
    if (!probe.waitForFinished(30000)) return -1;
    bool ok = false;
    const int frames = probe.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? frames : -1;
}

}  // namespace

void CrashRecoveryTest::recordingCutByAKillIsListedAndPlaysToItsEnd() {
    TempHome home;
    MessageRecorder messages;
    const QString save = home.dataFolder() + QStringLiteral("gazou/");
    QVERIFY(QDir().mkpath(save));

    // An examination of patient 4321 records for about four seconds and is killed.
    QProcess recorder;
    recorder.start(QStringLiteral(CRASH_RECORDER), {save, QStringLiteral("4321")});
    QVERIFY(recorder.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.canReadLine(), 15000);
    const QString clip = QString::fromUtf8(recorder.readLine()).trimmed();
    QTest::qWait(4000);
    recorder.kill();
    QVERIFY(recorder.waitForFinished(5000));
    QCOMPARE(recorder.exitStatus(), QProcess::CrashExit);
    const int decodable = FramesFfprobeReads(clip);
    QVERIFY2(decodable >= 60, qPrintable(QString::number(decodable)));

    // The next start lists it as a temporary recording of the patient.
    KeypadAnswerer keypad(TypeThenPress({}, "cancelButton"));
    CVistrel2Dlg window({}, home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    const std::string relative = storage::RelativePathOf(clip.toStdString());
    QVERIFY(storage::IsTemporaryName(relative));
    window.library().index().QueryId(4321, true);
    const std::vector<std::string> listed = window.library().index().Snapshot().idFileList;
    QVERIFY(std::find(listed.begin(), listed.end(), relative) != listed.end());

    // It plays to the end of what was written, its length learned on the way.
    window.OpenCapture(relative);
    QCOMPARE(window.displayMode(), screen::DisplayMode::Playback);
    QTRY_VERIFY_WITH_TIMEOUT(window.playback().state().PlayPosition.load() > 10, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.playback().state().PlayerThread.load(), 20000);
    const int learned = window.playback().state().FrameCount.load();
    QVERIFY2(std::abs(learned - decodable) <= 30,
             qPrintable(QStringLiteral("learned %1, ffprobe %2").arg(learned).arg(decodable)));
    QVERIFY(messages.messages.isEmpty());
    window.close();
}

VISTREL_QTEST_MAIN(CrashRecoveryTest)
#include "test_crash_recovery.moc"
