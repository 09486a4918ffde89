// Backup and restore on the real progress dialog, the settings commands with a stand-in folder chooser and
// the real reference-name dialog, and Help; files in temporary folders, messages answered through the
// program's message hook.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "dialogs/help_action.h"
#include "dialogs/set_ref_names.h"
#include "dialogs/settings_commands.h"
#include "dialogs/trans_dialog.h"
#include "dialogs/transfer_commands.h"
#include "dialogs/transfer_runner.h"
#include "platform/message_box.h"
#include "runner/qtest_main.h"
#include "storage/settings.h"

using dialogs::SettingChange;
using dialogs::TransferOutcome;

namespace {

namespace fs = std::filesystem;

// An ofstream does not create directories, so the parents are made first. The stream is a
// temporary and closes at the end of its statement, so the bytes are in the file before the caller
// goes on.
void Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A label that is not found gives a marker text instead of a null pointer, so a wrong object name
// shows up as a readable comparison failure.
QString Text(QWidget* dialog, const char* name) {
    auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

// The dialog has one button that serves as both Cancel and OK; it is found by its object name,
// since its text changes during the run.
QPushButton* Button(QWidget* dialog) {
    return dialog->findChild<QPushButton*>(QStringLiteral("1"));
}

// Drives the modal dialog that the command opens, from inside its loop.
void WhenModal(const std::function<void(QWidget*)>& actions) {
    // The zero timer fires once an event loop runs, which is the loop of the dialog the command
    // opens. WhenModal must therefore be called before the command. The callbacks may capture the
    // test's locals by reference, because the command does not return to the test until the dialog
    // has closed.
    QTimer::singleShot(0, [actions] {
        QWidget* modal = nullptr;
        QTRY_VERIFY((modal = QApplication::activeModalWidget()) != nullptr);
        actions(modal);
        // A failed check inside the actions returns from that lambda alone, so the dialog may
        // still be open here. Without this call the command would stay in its loop and the test
        // would hang. The cast relies on the modal widget being a QDialog.
        if (modal->isVisible()) static_cast<QDialog*>(modal)->done(-1);
    });
}

// After the first eight digits the June and July names go on with 2024, the temporary one with
// 2124, although it lies in the 2024 folder too. A backup of 2024 is expected to leave that third
// file out.
const std::string kJune = "2024/0000123420240615103045.jpg";
const std::string kJuly = "2024/0000123420240701120000.jpg";
const std::string kTemporary = "2024/0000123421240615103000.wmv";

}  // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, and init and cleanup run around each row, so rows do not see each other's files
// or messages.
class TestTransferDialogs : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_messages.clear();
        // Records the text and answers OK, so a message does not wait for a user and the tests can
        // compare exactly what was said.
        platform::SetMessageResponder([this](const QString& text) {
            m_messages << text;
            return QMessageBox::Ok;
        });
        QVERIFY(m_dir.isValid());
        m_root = m_dir.path().toStdString() + "/";
    }
    // The responder captures this object, so it is taken away again after each run. The temporary
    // folder lives as long as the object, so its subfolders are removed here; otherwise a check
    // that a file was not copied could find one left by an earlier test. Removing a folder that
    // does not exist is no error.
    void cleanup() {
        platform::SetMessageResponder({});
        fs::remove_all(m_root + "save");
        fs::remove_all(m_root + "backup");
        fs::remove_all(m_root + "data");
    }

    void backupChecksComeBeforeThePeriod_data() {
        QTest::addColumn<QString>("backupFolder");
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("keypadOpens");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("outcome");
        QTest::newRow("no backup folder: told without the keypad")
            << "" << 2024 << false << "BackupFolderが未設定です" << int(TransferOutcome::kNoBackupFolder);
        QTest::newRow("four characters are not a backup folder")
            << "/mnt" << 2024 << false << "BackupFolderが未設定です" << int(TransferOutcome::kNoBackupFolder);
        // BACKUP is a marker that the test swaps for the real folder. QtTest calls the _data slot
        // before init, so m_root may still be empty here. The period is a leading part of a date:
        // 2024 has the four digits of a year, 202 has fewer and would span more than one.
        QTest::newRow("three digits are more than a year")
            << "BACKUP" << 202 << true << "年単位のバックアップが限度です"
            << int(TransferOutcome::kPeriodTooLong);
    }
    void backupChecksComeBeforeThePeriod() {
        QFETCH(QString, backupFolder);
        QFETCH(int, period);
        QFETCH(bool, keypadOpens);
        QFETCH(QString, message);
        QFETCH(int, outcome);
        dialogs::TransferRunner runner;
        auto c = Context(runner);
        c.backupFolder =
            backupFolder == QStringLiteral("BACKUP") ? m_root + "backup" : backupFolder.toStdString();
        bool opened = false;
        // Notes whether the command got as far as asking for a period. With an unusable backup
        // folder it must not, so the user is not made to type a date in vain.
        c.choosePeriod = [&]() -> std::optional<int> {
            opened = true;
            return period;
        };
        QCOMPARE(int(dialogs::RunBackupCommand(c)), outcome);
        QCOMPARE(opened, keypadOpens);
        QCOMPARE(m_messages, QStringList{message});
    }

    void restoreRefusesMoreThanAYear() {
        dialogs::TransferRunner runner;
        auto c = Context(runner);
        // Two digits, fewer than the four of a year. The context already has a usable backup
        // folder, so the period is what gets refused.
        c.choosePeriod = [] { return std::optional<int>(20); };
        QCOMPARE(dialogs::RunRestoreCommand(c), TransferOutcome::kPeriodTooLong);
        QCOMPARE(m_messages, QStringList{QStringLiteral("年単位のリストアが限度です")});
    }

    void backupOfAYearRunsToDoneAndOk() {
        for (const std::string& rel : {kJune, kJuly, kTemporary}) Write(m_root + "save/" + rel, rel);
        dialogs::TransferRunner runner;
        auto c = Context(runner);
        // A backup takes its candidates from these lines. All three files exist in the save
        // folder, so the temporary one is left out by choice and not because it is missing.
        c.dataLines = [] { return std::vector<std::string>{kJune, kJuly, kTemporary}; };
        c.choosePeriod = [] { return std::optional<int>(2024); };
        QString period, first, second, title;
        WhenModal([&](QWidget* d) {
            // The copying goes on in a worker thread, so the check is retried while events are
            // processed. The texts are copied out here because the dialog is gone once the command
            // returns.
            QTRY_COMPARE(Text(d, "1068"), QStringLiteral("done !"));
            QCOMPARE(Button(d)->text(), QStringLiteral("OK"));
            // Retried as well, so the copied count may reach its label a little after the done
            // text.
            QTRY_COMPARE(Text(d, "1065"), QStringLiteral("2"));
            title = Text(d, "1061");
            period = Text(d, "1067");
            first = Text(d, "1062");
            second = Text(d, "1064");
            // Two of the three lines count toward the total; the temporary file is not even a
            // candidate.
            QCOMPARE(Text(d, "1063"), QStringLiteral("2"));
            QVERIFY(!d->findChild<QLabel*>(QStringLiteral("failedCount"))->isVisible());
            QTest::mouseClick(Button(d), Qt::LeftButton);
        });
        QCOMPARE(dialogs::RunBackupCommand(c), TransferOutcome::kRan);
        QCOMPARE(title, QStringLiteral("<BackUp> from local to remote"));
        QCOMPARE(period, QStringLiteral("2024????"));
        QCOMPARE(first, QStringLiteral("local(all):"));
        QCOMPARE(second, QStringLiteral("to remote:"));
        QVERIFY(fs::exists(m_root + "backup/" + kJune));
        QVERIFY(fs::exists(m_root + "backup/" + kJuly));
        QVERIFY(!fs::exists(m_root + "backup/" + kTemporary));
        QVERIFY(m_messages.isEmpty());
    }

    void aFailedCopyIsShownAtTheEnd() {
        Write(m_root + "save/" + kJune, "x");  // kJuly is listed but missing
        dialogs::TransferRunner runner;
        auto c = Context(runner);
        // The July file is in the list but not on disk, which makes its copy fail while the June
        // file goes through.
        c.dataLines = [] { return std::vector<std::string>{kJune, kJuly}; };
        c.choosePeriod = [] { return std::optional<int>(2024); };
        QString failed;
        WhenModal([&](QWidget* d) {
            QTRY_COMPARE(Text(d, "1068"), QStringLiteral("done !"));
            auto* label = d->findChild<QLabel*>(QStringLiteral("failedCount"));
            // The failure label shows only when something failed; the run without failures checks
            // that it stays hidden. The count is in its text and the file names are in its
            // tooltip.
            QVERIFY(label->isVisible());
            failed = label->text();
            QVERIFY(label->toolTip().contains(QString::fromStdString(kJuly)));
            QTest::mouseClick(Button(d), Qt::LeftButton);
        });
        dialogs::RunBackupCommand(c);
        QCOMPARE(failed, QStringLiteral("コピーできなかったファイル: 1"));
    }

    void cancelClosesAtOnceAndStopsTheWorker() {
        Write(m_root + "save/" + kJune, "x");
        dialogs::TransferRunner runner;
        // Read by the worker and written by the test's thread, hence atomic. It must be set before
        // Join, or the worker would spin and Join would wait forever.
        std::atomic<bool> release{false};
        auto c = Context(runner);
        // The worker is held at its start until the dialog is gone.
        c.dataLines = [&] {
            while (!release) std::this_thread::yield();
            return std::vector<std::string>{kJune};
        };
        c.choosePeriod = [] { return std::optional<int>(2024); };
        QString button;
        WhenModal([&](QWidget* d) {
            button = Button(d)->text();
            QTest::mouseClick(Button(d), Qt::LeftButton);
            // The worker is still held at this point, so the dialog must close without waiting for
            // it.
            QVERIFY(!d->isVisible());
        });
        // A cancelled run still reports kRan: the outcome says that the run was started, not that
        // it finished.
        QCOMPARE(dialogs::RunBackupCommand(c), TransferOutcome::kRan);
        QCOMPARE(button, QStringLiteral("Cancel"));
        QVERIFY(runner.State().StopRequested);
        // A second run while the first still goes is refused.
        QCOMPARE(dialogs::RunBackupCommand(c), TransferOutcome::kBusy);
        QCOMPARE(m_messages, QStringList{QString::fromUtf8(dialogs::kTransferBusyText)});
        release = true;
        runner.Join();
        QVERIFY(runner.State().WorkerDone);
        // The stop request was made before the worker got its list, so it must end without
        // counting or copying anything.
        QCOMPARE(runner.State().AllCount.load(), 0);
        QVERIFY(!fs::exists(m_root + "backup/" + kJune));
    }

    // Enter is the examiner's "OK" once the run is over; while it goes, Enter never cancels it.
    void enterPressesTheButtonOnlyOnceDoneShows() {
        Write(m_root + "save/" + kJune, "x");
        dialogs::TransferRunner runner;
        std::atomic<bool> release{false};
        auto c = Context(runner);
        c.dataLines = [&] {
            while (!release) std::this_thread::yield();
            return std::vector<std::string>{kJune};
        };
        c.choosePeriod = [] { return std::optional<int>(2024); };
        // Each flag starts at the value that fails its check, so a callback that ends early cannot
        // let the test pass.
        bool openWhileRunning = false, stoppedWhileRunning = true, closedByEnter = false;
        QString buttonAtEnter;
        WhenModal([&](QWidget* d) {
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
                QTest::keyClick(d->focusWidget() != nullptr ? d->focusWidget() : d, key);
            openWhileRunning = d->isVisible();
            stoppedWhileRunning = runner.State().StopRequested;
            // The worker is let go only after the two observations above, so both surely describe
            // a run that was still going.
            release = true;
            QTRY_COMPARE(Text(d, "1068"), QStringLiteral("done !"));
            buttonAtEnter = Button(d)->text();
            QTest::keyClick(d->focusWidget() != nullptr ? d->focusWidget() : d, Qt::Key_Return);
            closedByEnter = !d->isVisible();
        });
        QCOMPARE(dialogs::RunBackupCommand(c), TransferOutcome::kRan);
        QVERIFY(openWhileRunning);
        QVERIFY(!stoppedWhileRunning);
        QCOMPARE(buttonAtEnter, QStringLiteral("OK"));
        QVERIFY(closedByEnter);
        runner.Join();
        // The copied file shows that the early key presses did not stop the run behind the
        // dialog's back.
        QVERIFY(fs::exists(m_root + "backup/" + kJune));
    }

    // A restore from a medium that holds a link and a damaged still: the link is refused, the still restored,
    // and both are counted and named at the end.
    void restoreNamesWhatItRefusedAndWhatIsDamaged() {
        const std::string outside = m_root + "data/outside.jpg";
        // The bytes begin and end with the JPEG start and end markers, so the link's target does
        // not look damaged. If the file is refused, it is for being a link.
        Write(outside, "\xFF\xD8 the examiner's private picture \xFF\xD9");
        // Has no JPEG markers, so it counts as damaged. This write also creates the year folder
        // that the link on the next line needs.
        Write(m_root + "backup/" + kJuly, "not a picture");
        fs::create_symlink(outside, m_root + "backup/" + kJune);
        fs::create_directories(m_root + "save");
        dialogs::TransferRunner runner;
        auto c = Context(runner);
        std::vector<std::string> filed;
        // Collects the paths handed over for filing, to show afterwards which files the restore
        // passed on.
        c.fileCapture = [&](const std::string& p) {
            filed.push_back(p);
            return true;
        };
        c.choosePeriod = [] { return std::optional<int>(2024); };
        QString failed, failedNames, damaged, damagedNames, restored;
        WhenModal([&](QWidget* d) {
            QTRY_COMPARE(Text(d, "1068"), QStringLiteral("done !"));
            auto* failedLabel = d->findChild<QLabel*>(QStringLiteral("failedCount"));
            auto* damagedLabel = d->findChild<QLabel*>(QStringLiteral("damagedCount"));
            QVERIFY(failedLabel->isVisible() && damagedLabel != nullptr && damagedLabel->isVisible());
            failed = failedLabel->text();
            failedNames = failedLabel->toolTip();
            damaged = damagedLabel->text();
            damagedNames = damagedLabel->toolTip();
            restored = Text(d, "1065");
            QTest::mouseClick(Button(d), Qt::LeftButton);
        });
        QCOMPARE(dialogs::RunRestoreCommand(c), TransferOutcome::kRan);
        QCOMPARE(failed, QStringLiteral("コピーできなかったファイル: 1"));
        // The refused file is named by its path in the backup, as nothing of it exists in the save
        // folder. The damaged one is named by its restored path.
        QVERIFY2(failedNames.contains(QString::fromStdString(m_root + "backup/" + kJune)),
                 qPrintable(failedNames));
        QCOMPARE(damaged, QStringLiteral("壊れているファイル（復元済み）: 1"));
        QCOMPARE(damagedNames, QString::fromStdString(m_root + "save/" + kJuly));
        QCOMPARE(restored, QStringLiteral("1"));
        // The damaged still is restored and filed like a whole one; damage is reported but does
        // not hold the file back.
        QCOMPARE(filed, std::vector<std::string>{m_root + "save/" + kJuly});
        // symlink_status does not follow links, so this also catches the link itself having been
        // copied into the save folder.
        QVERIFY(!fs::exists(fs::symlink_status(m_root + "save/" + kJune)));
    }

    void restoreShowsItsLabelsAndBringsBackTheMissingCapture() {
        Write(m_root + "backup/" + kJuly, "kept");
        // The save folder starts out empty, so the July capture counts as missing there and has to
        // be brought back.
        fs::create_directories(m_root + "save");
        dialogs::TransferRunner runner;
        auto c = Context(runner);
        std::vector<std::string> filed;
        c.fileCapture = [&](const std::string& p) {
            filed.push_back(p);
            return true;
        };
        c.choosePeriod = [] { return std::optional<int>(202407); };
        QString first, second, period;
        WhenModal([&](QWidget* d) {
            QTRY_COMPARE(Text(d, "1068"), QStringLiteral("done !"));
            first = Text(d, "1062");
            second = Text(d, "1064");
            period = Text(d, "1067");
            QTRY_COMPARE(Text(d, "1065"), QStringLiteral("1"));
            QTest::mouseClick(Button(d), Qt::LeftButton);
        });
        QCOMPARE(dialogs::RunRestoreCommand(c), TransferOutcome::kRan);
        QCOMPARE(first, QStringLiteral("remote(all):"));
        QCOMPARE(second, QStringLiteral("to local:"));
        QCOMPARE(period, QStringLiteral("202407??"));
        // The capture is handed over once, by its full path in the save folder and not by its path
        // in the backup.
        QCOMPARE(filed, std::vector<std::string>{m_root + "save/" + kJuly});
    }

    void periodText_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a year") << "2024"
                                << "2024????";
        QTest::newRow("a month") << "202406"
                                 << "202406??";
        QTest::newRow("a day") << "20240615"
                               << "20240615";
    }
    // The text is filled up to eight characters with question marks: 2024 gets four, 202406 two
    // and a full date none.
    void periodText() {
        QFETCH(QString, date);
        QFETCH(QString, shown);
        QCOMPARE(dialogs::CTransDLG::PeriodText(date), shown);
    }

    void folderChoosers_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("messages");
        // 205 characters with the leading /tmp/, enough to be refused with a message. Paths that
        // are too short are dropped silently instead.
        const QString longPath = QStringLiteral("/tmp/") + QString(200, QChar(u'a'));
        QTest::newRow("backup folder without its slash")
            << false << "/srv/backup"
            << "/srv/backup" << int(SettingChange::kChanged) << 0;
        QTest::newRow("save folder with its slash") << true << "/srv/captures"
                                                    << "/srv/captures/" << int(SettingChange::kChanged) << 0;
        QTest::newRow("a short path keeps the old value") << false << "/mnt"
                                                          << "OLD" << int(SettingChange::kUnchanged) << 0;
        QTest::newRow("the root keeps the old value") << true << "/"
                                                      << "OLD" << int(SettingChange::kUnchanged) << 0;
        // An empty string is what the chooser gives back on cancel. OLD is a marker that the test
        // replaces with the value stored beforehand.
        QTest::newRow("cancelled") << true << ""
                                   << "OLD" << int(SettingChange::kUnchanged) << 0;
        QTest::newRow("too long: told, old value kept")
            << false << longPath << "OLD" << int(SettingChange::kRefused) << 1;
        // The accented letter takes two bytes in UTF-8, so this row fails if the path passes
        // through a narrower encoding on its way to the settings or the file.
        QTest::newRow("an accented folder survives") << true << "/srv/Médecine"
                                                     << "/srv/Médecine/" << int(SettingChange::kChanged) << 0;
    }
    void folderChoosers() {
        QFETCH(bool, save);
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        QFETCH(int, change);
        QFETCH(int, messages);
        fs::create_directories(m_root + "data");
        const std::string config = m_root + "data/Vistrel_config.ini";
        storage::Settings settings;
        const int slot = save ? storage::kSaveFolder : storage::kBackupFolder;
        const std::string old = save ? "/old/save/" : "/old/backup";
        // The old value is stored first because the chooser's title shows it, and because the rows
        // without a change must find it again.
        settings.Set(slot, old);
        QString title;
        // Stands in for the folder dialog: it keeps the title for checking and returns the row's
        // path at once.
        auto chooser = [&](QWidget*, const QString& t, const QString&) {
            title = t;
            return chosen;
        };
        const SettingChange got = save ? dialogs::ChooseSaveFolder(nullptr, settings, config, chooser)
                                       : dialogs::ChooseBackupFolder(nullptr, settings, config, chooser);
        QCOMPARE(int(got), change);
        QCOMPARE(title, save ? QStringLiteral("Folder for Saving : /old/save/")
                             : QStringLiteral("Backupフォルダ /old/backup"));
        const std::string expected = stored == QStringLiteral("OLD") ? old : stored.toStdString();
        QCOMPARE(settings.Get(slot), expected);
        QCOMPARE(m_messages.size(), messages);
        // What a change stores is in the configuration file at once.
        if (got == SettingChange::kChanged) {
            // A fresh Settings object is loaded from disk, so the value cannot come from the one
            // still in memory.
            storage::Settings reread;
            QCOMPARE(storage::LoadSettings(config, reread), storage::LoadOutcome::kLoaded);
            QCOMPARE(reread.Get(slot), expected);
        } else {
            // No file may appear without a change. This holds as a check because cleanup removes
            // the data folder between rows.
            QVERIFY(!fs::exists(config));
        }
    }

    void referenceNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("ref3");
        QTest::newRow("OK stores the edited name") << "nose" << true << "nose";
        QTest::newRow("OK with an empty box stores an empty name") << "" << true << "";
        QTest::newRow("Cancel after editing changes nothing") << "nose" << false << "喉頭：正常";
    }
    void referenceNames() {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, ref3);
        fs::create_directories(m_root + "data");
        const std::string config = m_root + "data/Vistrel_config.ini";
        // Nothing is set here, so the names shown in the dialog are the defaults of a new Settings
        // object.
        storage::Settings settings;
        QString title;
        QString shown0;
        WhenModal([&](QWidget* d) {
            title = d->windowTitle();
            shown0 = d->findChild<QLineEdit*>(QStringLiteral("ref0"))->text();
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("ref3"));
            // Typing adds to the text already there, so the default name is removed first. With an
            // empty typed text the box stays empty, which is the row for storing an empty name.
            edit->clear();
            QTest::keyClicks(edit, typed);
            QTest::mouseClick(
                d->findChild<QPushButton*>(ok ? QStringLiteral("okButton") : QStringLiteral("cancelButton")),
                Qt::LeftButton);
        });
        dialogs::EditReferenceNames(nullptr, settings, config);
        QCOMPARE(title, QStringLiteral("refer : folder names"));
        QCOMPARE(shown0, QStringLiteral("耳：正常"));
        QCOMPARE(QString::fromStdString(settings.Get(storage::kRef0Text + 3)), ref3);
        // The reference names lie in consecutive slots counted from kRef0Text. The neighbour must
        // keep its default, which shows that an edit does not spill into the next slot.
        QCOMPARE(QString::fromStdString(settings.Get(storage::kRef0Text + 4)), QStringLiteral("喉頭"));
        if (ok) {
            storage::Settings reread;
            QCOMPARE(storage::LoadSettings(config, reread), storage::LoadOutcome::kLoaded);
            QCOMPARE(QString::fromStdString(reread.Get(storage::kRef0Text + 3)), ref3);
        } else {
            QVERIFY(!fs::exists(config));
        }
    }

    void helpOpensThePageOrSaysThereIsNone() {
        std::vector<std::string> opened;
        auto open = [&](const std::string& p) {
            opened.push_back(p);
            return true;
        };
        fs::create_directories(m_root + "data");
        // Called before the page exists: the user is told and the opener is not called. The page
        // is written afterwards, so the second call takes the other path with the same arguments.
        QCOMPARE(dialogs::OpenHelp(m_root + "data", open), dialogs::HelpOutcome::kNoHelpFile);
        QCOMPARE(m_messages, QStringList{QStringLiteral("no help-file.")});
        QVERIFY(opened.empty());
        Write(m_root + "data/Vistrel_Help/vistrel.html", "<html></html>");
        QCOMPARE(dialogs::OpenHelp(m_root + "data", open), dialogs::HelpOutcome::kOpened);
        QCOMPARE(opened, std::vector<std::string>{m_root + "data/Vistrel_Help/vistrel.html"});
    }

private:
    // Builds a context on the temporary folders, so it needs the m_root that init sets. The backup
    // and data folders are created, but the save folder is left to tests that need it. The runner
    // is held by pointer and must outlive the context's use. The period chooser and the filing
    // callback stay unset, and the list of lines is empty, until a test supplies its own.
    dialogs::TransferContext Context(dialogs::TransferRunner& runner) {
        dialogs::TransferContext c;
        c.runner = &runner;
        c.saveFolder = m_root + "save/";
        c.backupFolder = m_root + "backup";
        c.dataFolder = m_root + "data/";
        fs::create_directories(m_root + "backup");
        fs::create_directories(m_root + "data");
        c.dataLines = [] { return std::vector<std::string>{}; };
        return c;
    }

    QTemporaryDir m_dir;
    // Ends with a slash, so folder names are appended to it directly.
    std::string m_root;
    QStringList m_messages;
};

VISTREL_QTEST_MAIN(TestTransferDialogs)
#include "test_transfer_dialogs.moc"
