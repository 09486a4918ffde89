// Start-up and shutdown of the real main window on a temporary data folder.
#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTest>

#include "platform/single_instance.h"
#include "runner/qtest_main.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

using testing_support::ClickButton;
using testing_support::KeypadAnswerer;
using testing_support::MessageRecorder;
using testing_support::ReadAll;
using testing_support::TempHome;
using testing_support::WriteAll;

// Each test builds its own TempHome first, so it is destroyed after the window or process that
// uses it. Most tests run the main window inside the test process, two go through
// RunApplication(), and those about signals or a killed copy start the real program as a separate
// process. Where a MessageRecorder is present, it collects the messages the program would have
// shown.
class StartupShutdownTest : public QObject {
    Q_OBJECT
private slots:
    void emptyDataFolderGetsDefaultConfigurationAndSaveFolder();
    void rebuildsDataFileFromSaveFolder();
    void damagedCaptureSizeEndsStartUp();
    void accentedDataFolderKeepsItsLibrary();
    void unreadableConfigurationIsLeftAlone();
    void fullDiskAtStartKeepsTheDataFile();
    void secondInstanceIsRefused();
    void lockPlantedAtTheOldSharedNameIsIgnored();
    void killedCopyDoesNotBlockTheNextStart();
    void temporaryRecordingsGoToTrashAtEnd();
    void escapeNeverClosesButExitButtonDoes();
    void closeBoxEndsThroughCancel();
    void keypadIsDrawnBeforeTheWindowBehindIt();
    void terminationSignalEndsInOrder();
};

namespace {

// The configuration is stored in Shift_JIS, which Qt decodes through ICU rather than by itself.
// Only the empty piece after the final newline is dropped, so the index of an entry stays its
// place in the file: "a\nb\n" gives two entries, and an empty text none.
QStringList ConfigLines(const QString& path) {
    QStringDecoder cp932("Shift_JIS");
    const QString text = cp932(ReadAll(path));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

// Checks the configuration twice: as start-up writes it, and again after the program has ended.
void StartupShutdownTest::emptyDataFolderGetsDefaultConfigurationAndSaveFolder() {
    TempHome home;
    MessageRecorder messages;
    const QString config = home.dataFolder() + QStringLiteral("Vistrel_config.ini");
    {
        CVistrel2Dlg window({}, home.dataFolder().toStdString());
        QVERIFY(window.OnInitDialog());
        QCOMPARE(window.windowTitle(), QStringLiteral("Vistrel Version3.5 - 2026/10/11"));
        // The window carries the program's icon.
        const QImage artwork(QStringLiteral(":/bitmaps/128.png"));
        const QImage icon = window.windowIcon().pixmap(artwork.size()).toImage();
        QVERIFY(!artwork.isNull());
        // QImage treats images of different pixel formats as unequal, so both are brought to one
        // format before they are compared.
        QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32), artwork.convertToFormat(QImage::Format_ARGB32));
        QVERIFY(window.isMaximized() || window.isVisible());

        const QStringList lines = ConfigLines(config);
        QCOMPARE(lines.size(), 21);
        QCOMPARE(lines.at(0), QStringLiteral("Camera Number:0"));
        QCOMPARE(lines.at(3), QStringLiteral("(*)Video Capture size(x,y):640,480"));
        // The ten ref texts fill places 8 to 17, so text n stands at 8 + n, followed by SaveFolder
        // at 18.
        QCOMPARE(lines.at(8), QStringLiteral("ref0 text:耳：正常"));
        QCOMPARE(lines.at(17), QStringLiteral("ref9 text:その他２"));
        // The save folder is still empty in the file at this point, although the folder itself
        // exists already. The full path is written only when the program ends.
        QCOMPARE(lines.at(18), QStringLiteral("SaveFolder:"));
        QVERIFY(QFileInfo(home.dataFolder() + QStringLiteral("gazou")).isDir());
        const QString year = QString::number(QDate::currentDate().year());
        QVERIFY(QFileInfo(home.dataFolder() + QStringLiteral("gazou/") + year).isDir());

        // The regular end of the program, which writes the configuration once more.
        window.CancelCommand();
    }
    // Read after the window is destroyed, so this is the final state of the file.
    const QStringList lines = ConfigLines(config);
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines.at(18), QStringLiteral("SaveFolder:") + home.dataFolder() + QStringLiteral("gazou/"));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("Video Display size(x,y):")));
    QVERIFY(messages.messages.isEmpty());
}

// No data file exists beforehand, so its lines can come only from scanning the save folder. The
// scan takes .jpg in either case and keeps the spelling, accepts a shorter ID, and leaves out
// notes.txt.
void StartupShutdownTest::rebuildsDataFileFromSaveFolder() {
    TempHome home;
    MessageRecorder messages;
    const QString save = home.dataFolder() + QStringLiteral("gazou/");
    QVERIFY(WriteAll(save + QStringLiteral("2024/0000123420240615103045.jpg"), "x"));
    QVERIFY(WriteAll(save + QStringLiteral("2023/12345620230101080000.JPG"), "x"));
    QVERIFY(WriteAll(save + QStringLiteral("2024/notes.txt"), "x"));
    CVistrel2Dlg window({}, home.dataFolder().toStdString());
    QVERIFY(window.OnInitDialog());
    QStringList lines = QString::fromUtf8(ReadAll(home.dataFolder() + QStringLiteral("Vistrel_data.txt")))
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Sorted because the order in which the folders are scanned is not part of what is checked.
    lines.sort();
    QCOMPARE(lines, (QStringList{QStringLiteral("2023/12345620230101080000.JPG"),
                                 QStringLiteral("2024/0000123420240615103045.jpg")}));
    QCOMPARE(window.library().index().Snapshot().fileTotal, 2);
    window.CancelCommand();
}

void StartupShutdownTest::damagedCaptureSizeEndsStartUp() {
    TempHome home;
    MessageRecorder messages;
    const QString config = home.dataFolder() + QStringLiteral("Vistrel_config.ini");
    // The capture size needs two numbers and has only one here.
    const QByteArray damaged = "Camera Number:0\n(*)Video Capture size(x,y):1280\n";
    QVERIFY(WriteAll(config, damaged));

    const int code =
        shell::RunApplication({QStringLiteral("vistrel"), QStringLiteral("--data-dir"), home.dataFolder()});
    // A start-up that ends on a damaged file still returns 0, so only the recorded message tells
    // it from a normal run.
    QCOMPARE(code, 0);
    QCOMPARE(messages.messages.size(), 1);
    // Both %1 places are filled with the configuration's path by the one arg() call.
    QCOMPARE(messages.messages.first(),
             QStringLiteral("LoadCon %1 is destroyed.\ndelete the %1 and run Quorvane2.exe.").arg(config));
    // The damaged file is left for the examiner to inspect; nothing was written over it.
    QCOMPARE(ReadAll(config), damaged);
    // Start-up must stop before it reaches the rebuild of the data file.
    QVERIFY(!QFileInfo::exists(home.dataFolder() + QStringLiteral("Vistrel_data.txt")));
}

void StartupShutdownTest::accentedDataFolderKeepsItsLibrary() {
    TempHome home;
    MessageRecorder messages;
    // Shift_JIS, in which the configuration is stored, has no é, so this path shows whether the
    // folder survives being written and read back.
    const QString data = home.dataFolder() + QStringLiteral("josé/");
    const QString capture = QStringLiteral("2024/0000123420240615103045.jpg");
    QVERIFY(WriteAll(data + QStringLiteral("gazou/") + capture, "x"));
    // The first round writes the save folder into the configuration when it ends, and the second
    // starts from what was written. The total must be 1 both times: a path that came back altered
    // would lead to an empty folder.
    for (int start = 0; start < 2; ++start) {
        CVistrel2Dlg window({}, data.toStdString());
        QVERIFY(window.OnInitDialog());
        QCOMPARE(QString::fromStdString(window.state().settings.Get(storage::kSaveFolder)),
                 data + QStringLiteral("gazou/"));
        QCOMPARE(window.library().index().Snapshot().fileTotal, 1);
        window.CancelCommand();
    }
    QVERIFY(messages.messages.isEmpty());
}

void StartupShutdownTest::unreadableConfigurationIsLeftAlone() {
    TempHome home;
    MessageRecorder messages;
    // A configuration that exists but cannot be read (here a folder in its place).
    const QString config = home.dataFolder() + QStringLiteral("Vistrel_config.ini");
    QVERIFY(QDir().mkpath(config));
    {
        CVistrel2Dlg window({}, home.dataFolder().toStdString());
        // A false return means the window must not be used further, so CancelCommand() is not
        // called and nothing gets written at the end.
        QVERIFY(!window.OnInitDialog());
    }
    QCOMPARE(messages.messages, QStringList{config + QStringLiteral(" can't be read.")});
    QVERIFY(QFileInfo(config).isDir());
    // As with a damaged configuration, start-up stops before the data file is built.
    QVERIFY(!QFileInfo::exists(home.dataFolder() + QStringLiteral("Vistrel_data.txt")));
}

// A small file system of its own, filled up; root only (the test machines run as root).
class FullFileSystem {
public:
    // Mounts a tmpfs limited to 2 MB on the folder. The flag is set only when mount returns 0, so
    // a missing command or missing rights leave it false.
    explicit FullFileSystem(const QString& folder) : m_folder(folder) {
        QDir().mkpath(folder);
        m_mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                QStringLiteral("-o"), QStringLiteral("size=2m"),
                                                                QStringLiteral("tmpfs"), folder}) == 0;
    }
    // Unmounts only what was really mounted. The object has to be destroyed before the temporary
    // folder that contains it, and after the windows that use files in it.
    ~FullFileSystem() {
        if (m_mounted) QProcess::execute(QStringLiteral("umount"), {m_folder});
    }
    bool mounted() const { return m_mounted; }
    // Writes blocks of 4096 bytes until one fails, at most 512 of them in 2 MB. flush() belongs in
    // the condition because QFile buffers writes, and a full disk would otherwise show up only
    // later. The filler file stays, so the space remains taken.
    bool fill() const {
        QFile filler(m_folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly)) return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

void StartupShutdownTest::fullDiskAtStartKeepsTheDataFile() {
    TempHome home;
    MessageRecorder messages;
    const QString data = home.dataFolder() + QStringLiteral("small/");
    FullFileSystem disk(data);
    if (!disk.mounted()) QSKIP("mounting a small file system needs root");

    // Captures on disk, listed by a first start; then the disk fills up.
    const QString save = data + QStringLiteral("gazou/");
    // Seconds 10 to 39 give 30 captures, and every value has two digits, so the names need no
    // padding.
    for (int second = 10; second < 40; ++second)
        QVERIFY(WriteAll(save + QStringLiteral("2024/00001234202406151030%1.jpg").arg(second), "x"));
    const QString dataFile = data + QStringLiteral("Vistrel_data.txt");
    {
        CVistrel2Dlg window({}, data.toStdString());
        QVERIFY(window.OnInitDialog());
        window.CancelCommand();
    }
    // Keeps the exact bytes of the good list, one line per capture, to compare with after the disk
    // is full.
    const QByteArray listed = ReadAll(dataFile);
    QCOMPARE(listed.count('\n'), 30);
    QVERIFY(disk.fill());

    {
        CVistrel2Dlg window({}, data.toStdString());
        // Drops whatever was recorded earlier, so the message looked for below belongs to the
        // start on the full disk.
        messages.messages.clear();
        QVERIFY(window.OnInitDialog());
        // The old data file is kept, the examiner is told, and the library works from memory.
        QCOMPARE(ReadAll(dataFile), listed);
        QVERIFY(messages.messages.contains(dataFile + QStringLiteral(" can't be written.")));
        QCOMPARE(window.library().index().Snapshot().fileTotal, 30);
        // The lookup by ID has to find all 30 captures although the list could not be written.
        window.library().index().QueryId(1234, true);
        QCOMPARE(window.library().index().Snapshot().idMatchCount, 30);
        window.CancelCommand();
    }
    // Ending the program must not shorten or empty the old list either.
    QCOMPARE(ReadAll(dataFile), listed);
}

void StartupShutdownTest::secondInstanceIsRefused() {
    TempHome home;
    MessageRecorder messages;
    // Takes the lock with the same title and folder the program uses, so this object stands in for
    // a running copy. It holds the lock until the test ends.
    platform::SingleInstance first(QStringLiteral("Vistrel Version3.5 - 2026/10/11"), home.dataFolder());
    QVERIFY(first.acquire());

    // Runs in the same process as the holder, and must be refused all the same.
    const int code =
        shell::RunApplication({QStringLiteral("vistrel"), QStringLiteral("--data-dir"), home.dataFolder()});
    QCOMPARE(code, 0);
    QCOMPARE(messages.messages, QStringList{QStringLiteral("Now running !")});
    // The refusal comes before any file is written to the data folder.
    QVERIFY(!QFileInfo::exists(home.dataFolder() + QStringLiteral("Vistrel_config.ini")));

    // Another data folder is another installation: its lock is free.
    TempHome other;
    platform::SingleInstance second(QStringLiteral("Vistrel Version3.5 - 2026/10/11"), other.dataFolder());
    QVERIFY(second.acquire());
}

namespace {

// Starts the real program and waits until it is past the single-instance check (the data file is rebuilt
// at every start) or refused. Returns what it said on standard error.
QByteArray StartPastLock(QProcess& process, const QString& dataFolder) {
    if (!testing_support::StartProgram(process, dataFolder)) return "not started";
    QByteArray said;
    // Standard error is collected over all rounds, since the message may arrive in pieces. An
    // existing data file ends the wait at once, so callers must begin without one for the result
    // to mean anything.
    const bool settled = QTest::qWaitFor(
        [&] {
            said += process.readAllStandardError();
            return said.contains("Now running !") ||
                   QFileInfo::exists(dataFolder + QStringLiteral("Vistrel_data.txt"));
        },
        20000);
    // Adds a note on a timeout, so that a failed check in the caller prints why.
    if (!settled) said += "(neither past the check nor refused)";
    return said;
}

}  // namespace

void StartupShutdownTest::lockPlantedAtTheOldSharedNameIsIgnored() {
    TempHome home;
    // Where the lock used to be: a name in /tmp that anyone can work out from the title and the data folder.
    const QByteArray key =
        QCryptographicHash::hash(
            (QStringLiteral("Vistrel Version3.5 - 2026/10/11\n") + home.dataFolder()).toUtf8(),
            QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    // The key is the first 16 hex digits of the SHA-1 of title, newline and data folder, which
    // makes the file name the same on every run with that folder.
    const QString planted =
        QDir::temp().filePath(QStringLiteral("vistrel-%1.lock").arg(QString::fromLatin1(key)));
    // The planted file lies in the shared temporary folder, outside TempHome. Its removal is tied
    // to scope because a failing check returns early.
    struct RemovePlanted {
        QString path;
        ~RemovePlanted() { QFile::remove(path); }
    } removePlanted{planted};
    // Created by another account (nobody), as anyone on the computer could.
    QVERIFY(WriteAll(planted, "another account's file\n"));
    // Only root may give a file to another account; under any other user the file keeps its owner
    // and the rest of the test runs the same.
    if (::geteuid() == 0) QCOMPARE(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);

    QProcess program;
    const QByteArray said = StartPastLock(program, home.dataFolder());
    QVERIFY2(!said.contains("Now running !"), said.constData());
    // The data file proves that the program got past its instance check. The missing message alone
    // would also fit a program that never started.
    QVERIFY(QFileInfo::exists(home.dataFolder() + QStringLiteral("Vistrel_data.txt")));
    // SIGTERM must lead to an orderly end, which the exit code 0 confirms.
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);
}

void StartupShutdownTest::killedCopyDoesNotBlockTheNextStart() {
    TempHome home;
    const QString dataFile = home.dataFolder() + QStringLiteral("Vistrel_data.txt");
    QProcess first;
    QByteArray said = StartPastLock(first, home.dataFolder());
    // With the data file written, the first copy is past the check and holds the lock when it is
    // killed.
    QVERIFY2(QFileInfo::exists(dataFile), said.constData());
    first.kill();  // SIGKILL: nothing of the program runs after it
    QVERIFY(first.waitForFinished(20000));
    // Ending by a signal is reported as a crash, so this confirms that the copy had no chance to
    // tidy up.
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);

    // The next start is not refused; it rebuilds the data file.
    QVERIFY(QFile::remove(dataFile));
    // The old data file had to go first; StartPastLock() would otherwise take it as proof that
    // this copy had passed the check.
    QProcess next;
    said = StartPastLock(next, home.dataFolder());
    QVERIFY2(!said.contains("Now running !"), said.constData());
    QVERIFY(QFileInfo::exists(dataFile));
    // And while it runs, it is the one copy: a third start is refused.
    QProcess third;
    // Started without StartPastLock(), because the data file of the running copy would end that
    // wait before the refusal could be read.
    QVERIFY(testing_support::StartProgram(third, home.dataFolder()));
    said.clear();
    // The condition itself appends new output at each poll, so the text grows until the message is
    // complete.
    QTRY_VERIFY2_WITH_TIMEOUT((said += third.readAllStandardError()).contains("Now running !"),
                              said.constData(), 20000);
    third.terminate();
    QVERIFY(third.waitForFinished(20000));
    next.terminate();
    QVERIFY(next.waitForFinished(20000));
    QCOMPARE(next.exitCode(), 0);
}

// A temporary recording is told by the 21 that starts the year in its name, 2124 in place of 2024.
// The two clips differ only there, so one must stay and the other must move.
void StartupShutdownTest::temporaryRecordingsGoToTrashAtEnd() {
    TempHome home;
    MessageRecorder messages;
    const QString save = home.dataFolder() + QStringLiteral("gazou/");
    const QString kept = QStringLiteral("2024/0000123420240615103045.wmv");
    const QString temporary = QStringLiteral("2024/0000123421240615103045.wmv");
    QVERIFY(WriteAll(save + kept, "clip"));
    QVERIFY(WriteAll(save + temporary, "clip"));
    {
        CVistrel2Dlg window({}, home.dataFolder().toStdString());
        QVERIFY(window.OnInitDialog());
        // A temporary recording listed but already gone from the disk.
        QVERIFY(window.library().index().AppendCapture(
            (save + QStringLiteral("2024/0000999921240615103045.wmv")).toStdString(), 0));
        // The clean-up runs as part of this call, so the files are checked once the window is
        // gone.
        window.CancelCommand();
    }
    QVERIFY(QFileInfo::exists(save + kept));
    QVERIFY(!QFileInfo::exists(save + temporary));
    QVERIFY(QFileInfo::exists(home.trashFiles() + QStringLiteral("/0000123421240615103045.wmv")));
    // The clip missing from the disk yields exactly one message, and it does not keep the other
    // one from reaching the trash.
    QCOMPARE(messages.messages, QStringList{QStringLiteral("? at del21xx_datafile")});
}

void StartupShutdownTest::escapeNeverClosesButExitButtonDoes() {
    TempHome home;
    MessageRecorder messages;
    // Answers the keypad that opens at start by typing nothing and pressing Cancel, so no
    // examination begins.
    KeypadAnswerer keypad(testing_support::TypeThenPress({}, "cancelButton"));
    CVistrel2Dlg window({}, home.dataFolder().toStdString());
    QVERIFY(window.OnInitDialog());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The keypad may open only after OnInitDialog() has returned. The keys must wait until it has
    // been answered, so that they go to the main window.
    QTRY_COMPARE(keypad.answered, 1);
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Return);
    QVERIFY(window.isVisible());

    auto* exitButton = window.findChild<QPushButton*>(QStringLiteral("c1058"));
    QVERIFY(exitButton != nullptr);
    QTest::mouseClick(exitButton, Qt::LeftButton);
    QVERIFY(!window.isVisible());
    // A filled SaveFolder entry proves the regular end: on a new data folder the path is empty
    // until the program writes its configuration on the way out.
    QVERIFY(ConfigLines(home.dataFolder() + QStringLiteral("Vistrel_config.ini"))
                .at(18)
                .endsWith(QStringLiteral("gazou/")));
}

// close() sends the same close event as the window's close box. The filled SaveFolder entry shows
// that this way out also saves the configuration.
void StartupShutdownTest::closeBoxEndsThroughCancel() {
    TempHome home;
    MessageRecorder messages;
    KeypadAnswerer keypad(testing_support::TypeThenPress({}, "cancelButton"));
    CVistrel2Dlg window({}, home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    window.close();
    QVERIFY(!window.isVisible());
    QVERIFY(ConfigLines(home.dataFolder() + QStringLiteral("Vistrel_config.ini"))
                .at(18)
                .endsWith(QStringLiteral("gazou/")));
}

namespace {

// The order in which windows were first painted: "keypad" for the patient-ID keypad, "window" for the main
// window (each counted once, whichever of their widgets paints first).
class FirstPaints : public QObject {
public:
    // Installed on the application object, the filter sees the events of every widget, including a
    // keypad that does not exist yet.
    explicit FirstPaints(const QWidget* mainWindow) : m_mainWindow(mainWindow) {
        qApp->installEventFilter(this);
    }
    ~FirstPaints() override { qApp->removeEventFilter(this); }
    QStringList order;

protected:
    // Returns false in every case, so it only watches and each widget still gets its paint event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || widget == nullptr) return false;
        QString name;
        // A paint event goes to a single widget, and window() leads from it to its top-level
        // window. Paints of a keypad button, the main window and the keypad again therefore give
        // "keypad", "window".
        if (widget->window() == m_mainWindow) name = QStringLiteral("window");
        if (qobject_cast<dialogs::CGetNewID*>(widget->window()) != nullptr) name = QStringLiteral("keypad");
        if (!name.isEmpty() && !order.contains(name)) order << name;
        return false;
    }

private:
    const QWidget* m_mainWindow;
};

}  // namespace

// At start the examiner's first need is the keypad: it is drawn first, and the screen-sized window behind
// it right after, while the keypad is still open.
void StartupShutdownTest::keypadIsDrawnBeforeTheWindowBehindIt() {
    TempHome home;
    MessageRecorder messages;
    // The window must exist before FirstPaints is given its address, and the filter must be in
    // place before OnInitDialog() can draw anything.
    CVistrel2Dlg window({}, home.dataFolder().toStdString());
    FirstPaints paints(&window);
    bool answered = false;
    // Inside the keypad's own loop: once both have been drawn (or after ten seconds, for a failure rather
    // than a hang), the examiner cancels.
    QTimer poll;
    QElapsedTimer since;
    since.start();
    // Runs every 20 ms, also inside the keypad's modal loop, and does nothing until the keypad is
    // the active modal widget. It then waits for both names or for ten seconds.
    QObject::connect(&poll, &QTimer::timeout, [&paints, &answered, &since] {
        auto* keypad = qobject_cast<dialogs::CGetNewID*>(QApplication::activeModalWidget());
        if (answered || keypad == nullptr || (paints.order.size() < 2 && since.elapsed() < 10000)) return;
        // Set before the click, so that a further tick during the closing of the keypad does not
        // press the button twice.
        answered = true;
        ClickButton(keypad, "cancelButton");
    });
    poll.start(20);
    QVERIFY(window.OnInitDialog());
    // Polled, because the keypad may still be open when OnInitDialog() returns.
    QTRY_VERIFY(answered);
    QCOMPARE(paints.order, (QStringList{QStringLiteral("keypad"), QStringLiteral("window")}));
    // Drawing of the main window must not be left switched off once the keypad has gone.
    QVERIFY(window.updatesEnabled());
    QVERIFY(messages.messages.isEmpty());
}

void StartupShutdownTest::terminationSignalEndsInOrder() {
    TempHome home;
    QProcess process;
    // Runs as a separate process, since the signal would otherwise hit the test program itself.
    QVERIFY(testing_support::StartProgram(process, home.dataFolder()));
    const QString config = home.dataFolder() + QStringLiteral("Vistrel_config.ini");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home.dataFolder() + QStringLiteral("Vistrel_data.txt")),
                             20000);
    // The data file appears before start-up is complete, so the program gets a little longer to
    // reach its normal running state.
    QTest::qWait(500);
    process.terminate();  // SIGTERM
    QVERIFY(process.waitForFinished(20000));
    // Left to its default action, SIGTERM would show up as CrashExit. NormalExit with code 0 means
    // that the program caught it and ended by itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // The configuration must have been written on this way out too, as with the exit button and
    // the close box.
    QVERIFY(ConfigLines(config).at(18).endsWith(QStringLiteral("gazou/")));
}

VISTREL_QTEST_MAIN(StartupShutdownTest)
#include "test_startup_shutdown.moc"
