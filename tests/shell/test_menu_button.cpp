// The menu button on the real main window: its two popups and the commands they start.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <opencv2/imgcodecs.hpp>

#include "dialogs/about_dialog.h"
#include "dialogs/keypad_day_retr.h"
#include "dialogs/set_ref_names.h"
#include "dialogs/trans_dialog.h"
#include "runner/qtest_main.h"
#include "screen/mode_table.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

using testing_support::KeypadAnswerer;
using testing_support::LiveFor1234;
using testing_support::PatternCamera;
using testing_support::MessageRecorder;
using testing_support::TempHome;
using testing_support::TypeThenPress;

// Drives the menu button of the real main window with synthetic clicks and keys, and checks what
// the commands leave in the settings, on disk and on screen. The tests start the window past its
// keypad in a temporary home, then use ClickMenuButton, which returns the popup's entries as text
// while a callback picks or dismisses one. A command that opens a modal dialog holds up the test's
// own flow, so a repeating timer has to be running before the click to answer it. Stills and
// configuration lines are likewise written before the window is built.
class MenuButtonTest : public QObject {
    Q_OBJECT
private slots:
    void generalMenuOutsideLive();
    void liveMenuListsTheCamera();
    void choosingTheCurrentCameraRestartsCapture();
    void aboutItemOpensTheAboutBox();
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs that one once
    // for each row, so the two names must change together.
    void commandsThatAnswerWithAMessage_data();
    void commandsThatAnswerWithAMessage();
    void newSaveFolderIsUsedAtOnce();
    void referenceNamesEditedFromTheMenu_data();
    void referenceNamesEditedFromTheMenu();
    void backupFolderChosenThenBackupButtonCopiesTheYear();
};

namespace {

// Clicks the menu button; `answer` gets the popup once it is open. Returns what the popup showed.
QStringList ClickMenuButton(CVistrel2Dlg& window, const std::function<void(QMenu*)>& answer) {
    // Buttons are found by object name, the letter c followed by the numeric control id, so the
    // test does not depend on captions or positions.
    auto* button = window.findChild<QPushButton*>(QStringLiteral("c%1").arg(screen::id::Menu));
    // A missing or hidden button gives an empty list. Callers that compare the result with the
    // expected entries then fail on that comparison.
    if (button == nullptr || !button->isVisible()) return {};
    // The click is passed in as a function because the popup has to be answered while it is open;
    // the test cannot click first and answer afterwards.
    return testing_support::AnswerPopup([button] { QTest::mouseClick(button, Qt::LeftButton); }, answer);
}

void ClickItem(QMenu* menu, int itemId) {
    testing_support::ClickPopupItem(menu, itemId);
}

// Has the signature of the answer callback, so a test that only wants to read the entries can pass
// it to ClickMenuButton directly.
void CloseMenu(QMenu* menu) {
    testing_support::ClosePopup(menu);
}

// Expected last entry of both the general and the live menu, shared so that the tests cannot
// disagree on its wording.
const QString kAboutItem = QStringLiteral("バージョン情報 Vistrel(&A)...");

// Four stills of patient 1234, so the print commands have panes to compose.
void WriteFourStills(const TempHome& home) {
    // The folder is the year of the capture and has to agree with the date inside the file names
    // below.
    const QString year = home.dataFolder() + QStringLiteral("gazou/2024/");
    QDir().mkpath(year);
    const cv::Mat still(480, 640, CV_8UC3, cv::Scalar(40, 120, 200));
    // The seconds run from 10 to 13 and need no zero padding: the first name is
    // 0000123420240615103010.jpg, that is patient 00001234, 2024-06-15, 10:30:10. Four different
    // seconds give four separate files.
    for (int second = 10; second < 14; ++second) {
        const QString name = QStringLiteral("00001234202406151030%1.jpg").arg(second);
        QVERIFY(cv::imwrite((year + name).toStdString(), still));
    }
}

// A file that does not exist has size 0, so polling for a size above 0 waits for the file to
// appear and for its first bytes. A new QFileInfo on each call keeps a cached size from hiding
// growth.
qint64 FileSize(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).size();
}

}  // namespace

// The keypad is cancelled with no number typed, so the window stays out of live mode and offers
// the long menu.
void MenuButtonTest::generalMenuOutsideLive() {
    TempHome home;
    MessageRecorder messages;
    KeypadAnswerer keypad(TypeThenPress({}, "cancelButton"));
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QCOMPARE(window.displayMode(), screen::DisplayMode::FourStills);

    // The order matters, as the whole list is compared. A lone hyphen stands for a separator and a
    // trailing [x] for a checked entry.
    const QStringList general = {
        QStringLiteral("Deinterlace OFF [x]"), QStringLiteral("Deinterlace ON"), QStringLiteral("-"),
        QStringLiteral("印刷:全４(Excel)"), QStringLiteral("印刷:左２(Excel)"), QStringLiteral("印刷:上２(Excel)"),
        QStringLiteral("-"), QStringLiteral("Restore"), QStringLiteral("Backup"), QStringLiteral("BackupFolder設定"),
        QStringLiteral("-"), QStringLiteral("保存Folder変更"), QStringLiteral("-"), QStringLiteral("参照項目名設定"),
        QStringLiteral("-"), QStringLiteral("Archive (DICOM)..."), QStringLiteral("-"), QStringLiteral("Help"), QStringLiteral("-"), kAboutItem};
    // The returned list shows the popup as it was before the item was clicked, so OFF is still the
    // checked entry here although the click switches the filter on.
    QCOMPARE(ClickMenuButton(window, [](QMenu* menu) { ClickItem(menu, 32888); }), general);
    // The chosen item ran its command: the filter is on, and the popup checks it next time.
    QCOMPARE(window.state().settings.Get(storage::kInterlaceFilter), std::string("1"));
    // Only the check mark moves from the first entry to the second; all the other entries must
    // stay as they were.
    QStringList on = general;
    on[0] = QStringLiteral("Deinterlace OFF");
    on[1] = QStringLiteral("Deinterlace ON [x]");
    QCOMPARE(ClickMenuButton(window, CloseMenu), on);
    // Closing the popup without a choice must leave the filter on.
    QCOMPARE(window.state().settings.Get(storage::kInterlaceFilter), std::string("1"));
    window.close();
    // The recorder has been in place since before the window was built, so this covers messages
    // from start-up as well as from the command.
    QVERIFY(messages.messages.isEmpty());
}

void MenuButtonTest::liveMenuListsTheCamera() {
    LiveFor1234 live;
    CVistrel2Dlg& window = live.window;
    QVERIFY(live.start());

    // During an examination the print, backup, restore, folder, reference name and archive entries
    // are gone, and the camera stands in their place, checked as the current one.
    const QStringList liveMenu = {QStringLiteral("Deinterlace OFF [x]"),
                                  QStringLiteral("Deinterlace ON"),
                                  QStringLiteral("-"),
                                  QStringLiteral("Test pattern [x]"),
                                  QStringLiteral("-"),
                                  QStringLiteral("Help"),
                                  QStringLiteral("-"),
                                  kAboutItem};
    QCOMPARE(ClickMenuButton(window, CloseMenu), liveMenu);
    // Escape chose nothing: the examination goes on.
    QCOMPARE(window.displayMode(), screen::DisplayMode::Live);
    // The display mode alone would not show that capture survived the popup, so the examination
    // itself is asked too.
    QVERIFY(window.examination().running());
    window.close();
    QVERIFY(live.messages.messages.isEmpty());
}

void MenuButtonTest::choosingTheCurrentCameraRestartsCapture() {
    LiveFor1234 live;
    CVistrel2Dlg& window = live.window;
    const TempHome& home = live.home;
    QVERIFY(live.start());

    // The first recording is on disk and growing; a second later the next one gets a name of its own.
    QTRY_VERIFY_WITH_TIMEOUT(FileSize(window.examination().recordingFile()) > 0, 10000);
    // Taken as a copy before the camera is chosen, because recordingFile() names the new recording
    // once capture has restarted.
    const std::string interrupted = window.examination().recordingFile();
    QTest::qWait(1100);
    const QString interruptedName = QString::fromStdString(interrupted).section(QLatin1Char('/'), -1);

    // Chooses the camera that is already in use. The stored number stays 0, yet capture must start
    // over.
    ClickMenuButton(window, [](QMenu* menu) { ClickItem(menu, 32891); });
    QCOMPARE(window.state().settings.Get(storage::kCameraNumber), std::string("0"));

    // The interrupted recording went to the trash, whole: nothing of it is left in the save folder.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home.trashFiles() + QLatin1Char('/') + interruptedName), 10000);
    // Checked only after the file has turned up in the trash, so the move has had its time and the
    // old path must be free.
    QVERIFY(!QFileInfo::exists(QString::fromStdString(interrupted)));
    // A size above 0 shows that the recorded data went along, not just an empty file of the same
    // name.
    QVERIFY(QFileInfo(home.trashFiles() + QLatin1Char('/') + interruptedName).size() > 0);

    // A new loop runs and writes a fresh recording that grows.
    QTRY_VERIFY_WITH_TIMEOUT(window.examination().running(), 10000);
    QCOMPARE(window.displayMode(), screen::DisplayMode::Live);
    const std::string fresh = window.examination().recordingFile();
    // With equal names the checks below could be looking at the interrupted recording instead of
    // the new one.
    QVERIFY(fresh != interrupted);
    QTRY_VERIFY_WITH_TIMEOUT(FileSize(fresh) > 0, 10000);
    // Growth is measured from a size already above 0. This tells a recording that is still being
    // written from one that got its first bytes and then stopped.
    const qint64 first = FileSize(fresh);
    QTRY_VERIFY_WITH_TIMEOUT(FileSize(fresh) > first, 10000);

    window.close();
    QVERIFY(live.messages.messages.isEmpty());
}

void MenuButtonTest::aboutItemOpensTheAboutBox() {
    TempHome home;
    MessageRecorder messages;
    KeypadAnswerer keypad(TypeThenPress({}, "cancelButton"));
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));

    // The about box is modal: it is answered from a timer in its own event loop.
    QString seenTitle;
    // Declared after the window and the title it writes to, so it is destroyed before them and
    // cannot fire into objects that are gone.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* about = qobject_cast<dialogs::CAboutDlg*>(QApplication::activeModalWidget());
        // Ticks that come before the box is on screen do nothing; the next one tries again 20 ms
        // later.
        if (about == nullptr || !about->isVisible()) return;
        // Read before the button is clicked, while the box is certain to be still there.
        seenTitle = about->windowTitle();
        testing_support::ClickButton(about, "okButton");
    });
    closer.start(20);
    const QStringList shown = ClickMenuButton(window, [](QMenu* menu) { ClickItem(menu, 16); });
    // value() gives an empty string for an index out of range, so an empty list, where the index
    // is -1, fails the comparison instead of reading outside the list.
    QCOMPARE(shown.value(shown.size() - 1), kAboutItem);
    QCOMPARE(seenTitle, QStringLiteral("Vistrel\u3000\uff1a\u3000 静止画・動画キャプチャーソフト"));
    // The box must be closed by the time the click returns, or it would go on blocking the window.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    window.close();
    QVERIFY(messages.messages.isEmpty());
}

// Each row names a command, the one message it must answer with, and an optional configuration
// line. The missing backup folder is reached by three ways, the menu's backup and restore items
// and the backup button, and must give the same text each time.
void MenuButtonTest::commandsThatAnswerWithAMessage_data() {
    QTest::addColumn<int>("item");  // 0: the backup button instead of the menu
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("backupSetting");  // a configuration line, or nothing
    QTest::newRow("help without a help page") << 32884 << QStringLiteral("no help-file.") << QByteArray();
    QTest::newRow("backup item without a backup folder") << 32825 << QStringLiteral("BackupFolderが未設定です") << QByteArray();
    QTest::newRow("backup button without a backup folder") << 0 << QStringLiteral("BackupFolderが未設定です") << QByteArray();
    QTest::newRow("restore without a backup folder") << 32883 << QStringLiteral("BackupFolderが未設定です") << QByteArray();
    QTest::newRow("print all four without templates") << 32807 << QStringLiteral("no documents!( excel, word)") << QByteArray();
    QTest::newRow("print left two without templates") << 32808 << QStringLiteral("no documents!( excel, word)") << QByteArray();
    QTest::newRow("print top two without templates") << 32811 << QStringLiteral("no documents!( excel, word)") << QByteArray();
    // A backup folder copied in from a Windows installation is no folder of this system: none is set.
    QTest::newRow("backup with a Windows backup folder")
        << 0 << QStringLiteral("BackupFolderが未設定です") << QByteArrayLiteral("BackupFolder:\\\\server\\backup\\");
}

void MenuButtonTest::commandsThatAnswerWithAMessage() {
    QFETCH(int, item);
    QFETCH(QString, message);
    QFETCH(QByteArray, backupSetting);
    TempHome home;
    WriteFourStills(home);
    if (!backupSetting.isEmpty()) {
        // Written before the window is built, since the setting has to be there at start-up.
        // Entries have the form name:value and end in CR LF; the backup line follows the camera
        // line.
        QVERIFY(testing_support::WriteAll(home.dataFolder() + QStringLiteral("Vistrel_config.ini"),
                                          QByteArrayLiteral("Camera Number:0\r\n") + backupSetting + "\r\n"));
    }
    // Help looks beside the working folder of the start: one without a help page.
    const QString startFolder = QDir::currentPath();
    // The temporary home holds no help page, so the help row gets its message whatever folder the
    // tests were started from.
    QVERIFY(QDir::setCurrent(home.dataFolder()));
    MessageRecorder messages;
    KeypadAnswerer keypad(TypeThenPress(QStringLiteral("1234"), "cancelButton"));
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    // The result is kept and checked only after the working folder has been put back. A failing
    // check returns at once and would leave the following rows running in a temporary folder.
    const bool started = testing_support::StartPastKeypad(window, keypad);
    QDir::setCurrent(startFolder);
    QVERIFY(started);
    QCOMPARE(window.displayMode(), screen::DisplayMode::FourStills);
    // The last of the four panes being filled means all four stills were loaded, so the print rows
    // fail for want of templates and not for want of pictures.
    QVERIFY(!window.library().index().Snapshot().fourStillList[3].empty());

    if (item == 0) {
        auto* backup = window.findChild<QPushButton*>(QStringLiteral("c%1").arg(screen::id::Backup));
        QVERIFY(backup != nullptr && backup->isVisible());
        // Item 0 is no menu id; it sends the row through the backup button on the window itself,
        // which must answer just as the menu item does.
        QTest::mouseClick(backup, Qt::LeftButton);
    } else {
        ClickMenuButton(window, [item](QMenu* menu) { ClickItem(menu, item); });
    }
    // A setting that is not used was told at start-up, before the command's own answer.
    const QStringList told = messages.messages.mid(backupSetting.isEmpty() ? 0 : 1);
    // Exactly two messages: the start-up one about the unusable folder, which is skipped in the
    // list above, and the command's answer, which is compared below.
    if (!backupSetting.isEmpty()) QCOMPARE(messages.messages.size(), 2);
    QCOMPARE(told, QStringList{message});
    // Nothing else was started: no keypad opened over the window.
    QCOMPARE(keypad.answered, 1);
    window.close();
}

void MenuButtonTest::newSaveFolderIsUsedAtOnce() {
    TempHome home;
    WriteFourStills(home);
    MessageRecorder messages;
    KeypadAnswerer keypad(TypeThenPress(QStringLiteral("1234"), "cancelButton"));
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    // The first pane has to be filled now, or finding it empty after the change of folder would
    // prove nothing.
    QVERIFY(!window.library().index().Snapshot().fourStillList[0].empty());

    // The folder chooser is modal: it is answered from a timer in its own event loop.
    const QString chosen = home.dataFolder() + QStringLiteral("新しい保存先");
    // The folder has to exist before the chooser is pointed at it.
    QVERIFY(QDir().mkpath(chosen));
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (chooser == nullptr || !chooser->isVisible()) return;
        chooser->setDirectory(chosen);
        // The chooser's own button box is searched by role, so the click does not depend on the
        // wording or language of the accept button.
        auto* buttons = chooser->findChild<QDialogButtonBox*>();
        for (QAbstractButton* button : buttons->buttons())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                QTest::mouseClick(button, Qt::LeftButton);
    });
    answerer.start(20);
    ClickMenuButton(window, [](QMenu* menu) { ClickItem(menu, 32898); });
    // The chooser is done with; the keypad that opens later is answered by its own helper.
    answerer.stop();

    const std::string saveFolder = (chosen + QLatin1Char('/')).toStdString();
    // The stored path ends in a slash although the chosen one did not, so file names can be
    // appended to it directly.
    QCOMPARE(window.state().settings.Get(storage::kSaveFolder), saveFolder);
    // In the configuration file at once.
    storage::Settings written;
    // Loaded into a separate Settings object, so the comparison sees what is in the file and not
    // what the window holds in memory.
    storage::LoadSettings((home.dataFolder() + QStringLiteral("Vistrel_config.ini")).toStdString(), written);
    QCOMPARE(written.Get(storage::kSaveFolder), saveFolder);
    // The library reads the new folder: it holds no captures yet, and the old stills are left where they are.
    QCOMPARE(window.library().index().SaveFolder(), saveFolder);
    QVERIFY(window.library().index().Snapshot().fourStillList[0].empty());
    const QString year = QString::number(QDate::currentDate().year());
    // The folder for the current year is there as soon as the choice is made, before any capture
    // needs it.
    QVERIFY(QFileInfo(chosen + QLatin1Char('/') + year).isDir());
    QCOMPARE(QDir(home.dataFolder() + QStringLiteral("gazou/2024")).entryList(QDir::Files).size(), 4);

    // The next examination files its still in the new folder, and the library lists it.
    keypad.setAnswer(TypeThenPress(QStringLiteral("1234"), "startCaptureButton"));
    // The new answer has to be set before this key, since F1 opens the keypad that uses it.
    QTest::keyClick(&window, Qt::Key_F1);
    // The count includes the keypad at start-up, so 2 means that the one opened by F1 has been
    // answered as well.
    QTRY_COMPARE(keypad.answered, 2);
    QCOMPARE(window.displayMode(), screen::DisplayMode::Live);
    QTRY_VERIFY_WITH_TIMEOUT(FileSize(window.examination().recordingFile()) > 0, 10000);
    // Return takes the still. It is sent only once the recording has content, so that capture is
    // known to be under way.
    QTest::keyClick(&window, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!window.library().index().Snapshot().fourStillList[0].empty(), 10000);
    // The library lists captures relative to the save folder, so the chosen folder is put in front
    // to reach the file.
    const std::string still = window.library().index().Snapshot().fourStillList[0];
    QVERIFY2(QFileInfo(chosen + QLatin1Char('/') + QString::fromStdString(still)).size() > 0, still.c_str());
    // The slash is part of the prefix, so a neighbouring folder whose name merely begins the same
    // way would not pass.
    QVERIFY2(QString::fromStdString(window.examination().recordingFile()).startsWith(chosen + QLatin1Char('/')),
             window.examination().recordingFile().c_str());
    window.close();
    QVERIFY(messages.messages.isEmpty());
}

// Both rows type the same new name and differ only in the button that closes the dialog; the
// second column is the name expected afterwards.
void MenuButtonTest::referenceNamesEditedFromTheMenu_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("stored");
    QTest::newRow("OK stores the edit") << QByteArray("okButton") << QStringLiteral("nasal cavity");
    QTest::newRow("Cancel keeps the name") << QByteArray("cancelButton") << QStringLiteral("喉頭：正常");
}

void MenuButtonTest::referenceNamesEditedFromTheMenu() {
    QFETCH(QByteArray, button);
    QFETCH(QString, stored);
    TempHome home;
    MessageRecorder messages;
    KeypadAnswerer keypad(TypeThenPress({}, "cancelButton"));
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));

    // The dialog is modal: it is answered from a timer in its own event loop.
    bool answered = false;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* names = qobject_cast<dialogs::CSetrefnames*>(QApplication::activeModalWidget());
        if (names == nullptr || !names->isVisible() || answered) return;
        // Set before the typing starts, so a later tick that still finds the dialog open does not
        // edit it a second time.
        answered = true;
        auto* edit = names->findChild<QLineEdit*>(QStringLiteral("ref3"));
        QVERIFY(edit != nullptr);
        QCOMPARE(edit->text(), QStringLiteral("喉頭：正常"));
        // With the whole text selected, the typed name replaces the old one instead of being added
        // to it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("nasal cavity"));
        testing_support::ClickButton(names, button.constData());
    });
    answerer.start(20);
    ClickMenuButton(window, [](QMenu* menu) { ClickItem(menu, 32867); });
    // Without this, the Cancel row would pass even if the dialog had never opened, as the name
    // stays the same there.
    QVERIFY(answered);

    // The reference names occupy consecutive setting slots, so the edit called ref3 belongs to the
    // slot three after the first.
    const int slot = storage::kRef0Text + 3;
    QCOMPARE(QString::fromStdString(window.state().settings.Get(slot)), stored);
    // In the configuration file at once.
    storage::Settings written;
    storage::LoadSettings((home.dataFolder() + QStringLiteral("Vistrel_config.ini")).toStdString(), written);
    QCOMPARE(QString::fromStdString(written.Get(slot)), stored);
    window.close();
    QVERIFY(messages.messages.isEmpty());
}

void MenuButtonTest::backupFolderChosenThenBackupButtonCopiesTheYear() {
    TempHome home;
    WriteFourStills(home);
    MessageRecorder messages;
    KeypadAnswerer keypad(TypeThenPress({}, "cancelButton"));
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    const QString backup = home.dataFolder() + QStringLiteral("backup");
    QVERIFY(QDir().mkpath(backup));

    // Each dialog the commands open is modal and answered from a timer in its own event loop: the folder
    // chooser with the backup folder, the date keypad with the year, the progress dialog once it is done.
    QString copied;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        // One timer serves three dialogs in turn and tells them apart by type. A modal widget of
        // another type is left alone.
        if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            chooser->setDirectory(backup);
            auto* buttons = chooser->findChild<QDialogButtonBox*>();
            for (QAbstractButton* button : buttons->buttons())
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    QTest::mouseClick(button, Qt::LeftButton);
        } else if (auto* date = qobject_cast<dialogs::CDayretr*>(modal)) {
            QTest::keyClick(date, Qt::Key_Delete);
            // The year must be that of the stills written above, or there would be nothing to
            // copy.
            QTest::keyClicks(date, QStringLiteral("2024"));
            testing_support::ClickButton(date, "okButton");
        } else if (auto* progress = qobject_cast<dialogs::CTransDLG*>(modal)) {
            // The progress dialog is looked at on each tick and left open until its status label
            // reports the end; only then is the count final.
            if (progress->findChild<QLabel*>(QStringLiteral("1068"))->text() != QStringLiteral("done !")) return;
            copied = progress->findChild<QLabel*>(QStringLiteral("1065"))->text();
            testing_support::ClickButton(progress, "1");
        }
    });
    answerer.start(20);

    ClickMenuButton(window, [](QMenu* menu) { ClickItem(menu, 32828); });
    // Unlike the save folder, the backup folder is stored just as chosen, with no slash added.
    QCOMPARE(window.state().settings.Get(storage::kBackupFolder), backup.toStdString());

    auto* button = window.findChild<QPushButton*>(QStringLiteral("c%1").arg(screen::id::Backup));
    QVERIFY(button != nullptr && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    // The click returns after the date and progress dialogs have been answered, so the count is
    // already filled in: one for each still written.
    QCOMPARE(copied, QStringLiteral("4"));
    const QString year = home.dataFolder() + QStringLiteral("gazou/2024/");
    for (const QString& name : QDir(year).entryList(QDir::Files)) {
        const QByteArray original = testing_support::ReadAll(year + name);
        // Rules out an empty original, which would match an empty copy and hide a failed backup.
        QVERIFY(!original.isEmpty());
        // The backup keeps the year folder and the file names, and each copy must match its
        // original byte for byte.
        QCOMPARE(testing_support::ReadAll(backup + QStringLiteral("/2024/") + name), original);
    }
    window.close();
    // Joins any messages into the failure text, so a failed run shows what the window reported.
    QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join(QLatin1Char('\n'))));
}

// The test class is declared in a source file and not in a header, so its generated moc code has
// to be included here, after the class.
VISTREL_QTEST_MAIN(MenuButtonTest)
#include "test_menu_button.moc"
