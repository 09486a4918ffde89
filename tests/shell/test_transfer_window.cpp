// Backup and restore on the real main window and the real program: a restore from a backup medium of hostile
// names and links, ended with Enter once it is done; the partial files that copies cut short left behind,
// removed at the next start.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTest>

#include <opencv2/imgcodecs.hpp>

#include "dialogs/keypad_day_retr.h"
#include "dialogs/trans_dialog.h"
#include "runner/qtest_main.h"
#include "screen/mode_table.h"
#include "shell/main_window.h"
#include "shell_test_support.h"
#include "storage/copy_no_replace.h"
#include "storage/partial_name.h"

using testing_support::KeypadAnswerer;
using testing_support::MessageRecorder;
using testing_support::PatternCamera;
using testing_support::TempHome;
using testing_support::TypeThenPress;

// The first slot drives the main window inside the test process, where a timer answers the modal
// dialogs. The second runs the program as its own process and follows it through standard error.
// Both write the configuration before the start and afterwards compare the files on disk with the
// lines of Vistrel_data.txt.
class TransferWindowTest : public QObject {
    Q_OBJECT
private slots:
    void restoreFromAHostileMediumEndsWithEnter();
    void partialFilesOfCopiesCutShortGoAtTheNextStart();
};

namespace {

// The parent folder is made first because cv::imwrite creates none and would just return false.
// The picture is a real one, 160 by 120 in a single colour, encoded by the extension of the path.
bool WriteStill(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return cv::imwrite(path.toStdString(), cv::Mat(120, 160, CV_8UC3, cv::Scalar(40, 120, 200)));
}

// Has to run before the window or the program starts. No save folder is set here, so both tests
// expect the recordings in gazou/ under the data folder.
bool WriteBackupSetting(const TempHome& home, const QString& backup) {
    return testing_support::WriteAll(
        home.dataFolder() + QStringLiteral("Vistrel_config.ini"),
        QByteArrayLiteral("Camera Number:0\r\nBackupFolder:") + QFile::encodeName(backup) + "\r\n");
}

}  // namespace

void TransferWindowTest::restoreFromAHostileMediumEndsWithEnter() {
    TempHome home;
    const QString backup = home.dataFolder() + QStringLiteral("backup");
    const QString remote = backup + QStringLiteral("/2024/");
    const QString outside = home.dataFolder() + QStringLiteral("private.jpg");
    QVERIFY(WriteBackupSetting(home, backup));
    QVERIFY(WriteStill(remote + QStringLiteral("0000123420240615103000.jpg")));
    QVERIFY(WriteStill(outside));
    // The link points at a valid picture outside the backup folder, so only its being a link, not
    // its content, can keep it from being restored.
    QVERIFY(QFile::link(outside, remote + QStringLiteral("0000123420240615103001.jpg")));
    // This is one file with a line break in its name. Vistrel_data.txt holds one name per line, so
    // listing this file would add two entries.
    QVERIFY(WriteStill(remote + QStringLiteral("0000123420240615103002.jpg\n0000123420240615103003.jpg")));
    QVERIFY(
        testing_support::WriteAll(remote + QStringLiteral("0000123420240615103004.jpg"), "not a picture"));

    MessageRecorder messages;
    KeypadAnswerer keypad(TypeThenPress({}, "cancelButton"));
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));

    // The date keypad gets the year; the progress dialog, once done, gets Enter, and is closed by the test
    // only if Enter did not close it.
    QString restored, failed, damaged;
    bool pressedEnter = false, closedByEnter = false;
    QTimer answerer;
    // The dialogs run their own event loops inside the menu click below, so the test body can't
    // reach them. The timer still fires in those loops and handles whichever dialog is on top, one
    // step per tick.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        if (auto* date = qobject_cast<dialogs::CDayretr*>(modal)) {
            QTest::keyClick(date, Qt::Key_Delete);
            QTest::keyClicks(date, QStringLiteral("2024"));
            testing_support::ClickButton(date, "okButton");
        } else if (auto* progress = qobject_cast<dialogs::CTransDLG*>(modal)) {
            if (progress->findChild<QLabel*>(QStringLiteral("1068"))->text() != QStringLiteral("done !"))
                return;
            // A later tick that still finds the dialog means Enter had no effect. The button then
            // ends it, so the test fails on closedByEnter instead of hanging.
            if (pressedEnter) {
                testing_support::ClickButton(progress, "1");
                return;
            }
            // The counts are copied out before Enter, while the dialog is certain to be still
            // open.
            restored = progress->findChild<QLabel*>(QStringLiteral("1065"))->text();
            failed = progress->findChild<QLabel*>(QStringLiteral("failedCount"))->text();
            damaged = progress->findChild<QLabel*>(QStringLiteral("damagedCount"))->text();
            pressedEnter = true;
            // A real key press goes to the widget with the focus, so Enter is sent there; the
            // dialog itself gets it only when nothing has the focus.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : progress, Qt::Key_Return);
            closedByEnter = !progress->isVisible();
        }
    });
    answerer.start(20);
    auto* menuButton = window.findChild<QPushButton*>(QStringLiteral("c%1").arg(screen::id::Menu));
    QVERIFY(menuButton != nullptr);
    testing_support::AnswerPopup([menuButton] { QTest::mouseClick(menuButton, Qt::LeftButton); },
                                 [](QMenu* menu) { testing_support::ClickPopupItem(menu, 32883); });
    answerer.stop();

    QVERIFY(pressedEnter);
    QVERIFY(closedByEnter);
    // The medium holds four entries: 103000 and 103004 are restored, the link and the name with
    // the line break fail. The damaged one is 103004, which is counted among the restored too.
    QCOMPARE(restored, QStringLiteral("2"));
    QCOMPARE(failed, QStringLiteral("コピーできなかったファイル: 2"));
    QCOMPARE(damaged, QStringLiteral("壊れているファイル（復元済み）: 1"));
    const QString save = home.dataFolder() + QStringLiteral("gazou/2024/");
    // System also shows broken links and special files, and Hidden shows dot files, so a stray
    // link or leftover would break the match.
    QCOMPARE(QDir(save).entryList(QDir::Files | QDir::System | QDir::Hidden),
             (QStringList{QStringLiteral("0000123420240615103000.jpg"),
                          QStringLiteral("0000123420240615103004.jpg")}));
    const QByteArray listed =
        testing_support::ReadAll(home.dataFolder() + QStringLiteral("Vistrel_data.txt"));
    QCOMPARE(listed, QByteArrayLiteral("2024/0000123420240615103000.jpg\n2024/0000123420240615103004.jpg\n"));
    window.close();
    QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join(QLatin1Char('\n'))));
}

void TransferWindowTest::partialFilesOfCopiesCutShortGoAtTheNextStart() {
    TempHome home;
    const std::string save = home.dataFolder().toStdString() + "gazou/";
    const std::string backup = home.dataFolder().toStdString() + "backup";
    QVERIFY(WriteBackupSetting(home, QString::fromStdString(backup)));
    const std::string still = save + "2024/0000123420240615103045.jpg";
    // A complete still beside the leftovers: the removal must spare it, and it must end up in the
    // data file.
    QVERIFY(WriteStill(QString::fromStdString(still)));
    // What a kill in the middle of a trim, of a re-stamp of a still, of a restore and of a backup leaves.
    const std::vector<std::string> leftovers = {
        storage::PartialPathFor(save + "2024/0000123420240615103110.wmv", ".asf"),
        storage::PartialPathFor(save + "2024/0000555520240615103045.jpg", ""),
        storage::PartialCopyName(save + "2024/0000123420240615103046.jpg"),
        storage::PartialCopyName(backup + "/2024/0000123420240615103045.jpg"),
    };
    for (const std::string& path : leftovers)
        QVERIFY(testing_support::WriteAll(QString::fromStdString(path), "the first half of a copy"));

    QProcess process;
    QVERIFY(testing_support::StartProgram(process, home.dataFolder()));
    QByteArray said;
    // Each read empties the pipe, so the output is added up in said over the polls until all four
    // removals have been reported.
    QTRY_VERIFY_WITH_TIMEOUT(
        (said += process.readAllStandardError()).count("removed the partial file of an interrupted copy: ") ==
            4,
        20000);
    for (const std::string& path : leftovers) {
        // The line break after the path makes the whole path match, not just the beginning of a
        // longer one.
        QVERIFY2(said.contains("removed the partial file of an interrupted copy: " +
                               QByteArray::fromStdString(path) + "\n"),
                 said.constData());
        QVERIFY(!QFileInfo::exists(QString::fromStdString(path)));
    }
    QVERIFY(QFileInfo::exists(QString::fromStdString(still)));
    // The listing is polled because it need not be written yet when the removals are reported.
    QTRY_VERIFY_WITH_TIMEOUT(testing_support::ReadAll(home.dataFolder() + QStringLiteral("Vistrel_data.txt"))
                                 .contains("2024/0000123420240615103045.jpg"),
                             20000);
    process.terminate();
    QVERIFY(process.waitForFinished(20000));
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class.
VISTREL_QTEST_MAIN(TransferWindowTest)
#include "test_transfer_window.moc"
