// What an unkind data folder cannot do to the real program: links planted at the temporary names of the data
// file and the configuration are never written through, a print template that declares gigabytes ends the
// print with a message and not the program; and the workbooks printed a week ago leave at start-up.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <opencv2/imgcodecs.hpp>

#include "library/zip_support.h"
#include "runner/qtest_main.h"
#include "screen/mode_table.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

using testing_support::KeypadAnswerer;
using testing_support::MessageRecorder;
using testing_support::PatternCamera;
using testing_support::TempHome;
using testing_support::TypeThenPress;

// Each test plants its files in a fresh TempHome before the program or window starts, since
// start-up already reads and writes there. Two tests run the program as a process of its own
// through StartAndEnd; the print test drives the main window inside the test process, where
// MessageRecorder can collect the message.
class WriteLinksTest : public QObject {
    Q_OBJECT
private slots:
    void linksAtTheTemporaryNamesAreNotFollowed();
    void oldWorkbooksLeaveAtStart();
    void aTemplateDeclaringGigabytesEndsOnlyThePrint();
};

namespace {

// lstat judges the name itself: a symbolic link gives false even when it points at a regular file,
// and so does a missing name.
bool IsRegularFile(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// A dangling link counts as existing here. A check that follows links, as QFileInfo::exists does,
// would call the same name absent.
bool NameExists(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Sets access and modification time alike, in whole seconds before now; false means the time could
// not be set, so callers must check it.
bool Age(const QString& path, std::chrono::hours age) {
    const auto when = std::chrono::system_clock::now() - age;
    const timespec at{std::chrono::system_clock::to_time_t(when), 0};
    const timespec times[2] = {at, at};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Starts the real program on the data folder, lets it come up (it writes the data file at start-up) and
// ends it as the desktop does at log-out: with SIGTERM. What it wrote on standard error.
QString StartAndEnd(const QString& dataFolder) {
    QProcess process;
    if (!testing_support::StartProgram(process, dataFolder)) return QStringLiteral("not started");
    // The outcome is only kept here and judged after the process has ended, so a program that
    // wrote no data file is still terminated and waited for.
    const bool up =
        QTest::qWaitFor([&] { return NameExists(dataFolder + QStringLiteral("Vistrel_data.txt")); }, 20000);
    // The data file's name appearing says nothing about the rest of start-up, hence the extra half
    // second before the signal.
    QTest::qWait(500);
    process.terminate();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("did not end");
    }
    if (!up) return QStringLiteral("no data file");
    // Failures share the return value with standard error, so each has a fixed opening that a
    // caller can test for. A crash or a non-zero exit code counts as a failed run even if the data
    // file was written.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("ended with %1").arg(process.exitCode());
    return QString::fromLocal8Bit(process.readAllStandardError());
}

}  // namespace

// The two links cover both kinds of harm: writing through the first would overwrite an existing
// file, writing through the second would create a file where none was.
void WriteLinksTest::linksAtTheTemporaryNamesAreNotFollowed() {
    TempHome home;
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim.txt"));
    const QString absent = outside.filePath(QStringLiteral("absent.txt"));
    QVERIFY(testing_support::WriteAll(victim, "another program's file\n"));
    const QString data = home.dataFolder() + QStringLiteral("Vistrel_data.txt");
    const QString config = home.dataFolder() + QStringLiteral("Vistrel_config.ini");
    QVERIFY(QFile::link(victim, data + QStringLiteral(".tmp")));
    QVERIFY(QFile::link(absent, config + QStringLiteral(".tmp")));

    const QString run = StartAndEnd(home.dataFolder());
    // A good run may print anything to standard error, so it is recognised by the absence of
    // StartAndEnd's four failure openings, not by an empty text.
    QVERIFY2(!run.startsWith(QStringLiteral("not started")) && !run.startsWith(QStringLiteral("did not")) &&
                 !run.startsWith(QStringLiteral("no data")) && !run.startsWith(QStringLiteral("ended with")),
             qPrintable(run));

    QCOMPARE(testing_support::ReadAll(victim), QByteArray("another program's file\n"));
    QVERIFY2(!NameExists(absent), "a file was created outside the data folder");
    // Renaming a planted link into place would leave the final name itself a link. Only an lstat
    // on the final name shows that; reading its content would not.
    QVERIFY2(IsRegularFile(data), "the data file is not a file of its own");
    QVERIFY2(IsRegularFile(config), "the configuration is not a file of its own");
    QVERIFY(testing_support::ReadAll(config).startsWith("Camera Number:"));
}

void WriteLinksTest::oldWorkbooksLeaveAtStart() {
    TempHome home;
    const QString books = home.dataFolder() + QStringLiteral("workbooks/");
    QVERIFY(QDir().mkpath(books));
    struct Book {
        QString name;
        int days;
        bool leaves;
    };
    // The first two must go at 8 and 30 days. The third stays at 2 days although the date in its
    // name is long past, so the file's own time decides. notes.xlsx stays at 30 days because its
    // name is not that of a printed workbook.
    const Book planted[] = {
        {QStringLiteral("4pics-20240601-101010.xlsx"), 8, true},
        {QStringLiteral("2pics_upper-20240601-101010-2.xlsx"), 30, true},
        {QStringLiteral("2pics-20240614-101010.xlsx"), 2, false},
        {QStringLiteral("notes.xlsx"), 30, false},
    };
    for (const Book& book : planted) {
        QVERIFY(testing_support::WriteAll(books + book.name, "workbook"));
        QVERIFY(Age(books + book.name, std::chrono::hours(24 * book.days)));
    }

    const QString run = StartAndEnd(home.dataFolder());
    // A failed start needs no check of its own: its text holds no removal line, so the first row,
    // which expects one, would fail. Books that stay must not be reported as removed either.
    for (const Book& book : planted) {
        QCOMPARE(QFileInfo::exists(books + book.name), !book.leaves);
        QCOMPARE(run.contains(QStringLiteral("old workbook removed: ") + books + book.name), book.leaves);
    }
}

void WriteLinksTest::aTemplateDeclaringGigabytesEndsOnlyThePrint() {
    TempHome home;
    const QString year = home.dataFolder() + QStringLiteral("gazou/2024/");
    QVERIFY(QDir().mkpath(year));
    // Four captures of ID 1234, one second apart: second 10 gives 00001234, 20240615, 103010. Four
    // are needed for the FourStills display that the print starts from.
    for (int second = 10; second < 14; ++second)
        QVERIFY(cv::imwrite((year + QStringLiteral("00001234202406151030%1.jpg").arg(second)).toStdString(),
                            cv::Mat(480, 640, CV_8UC3, cv::Scalar(40, 120, 200))));
    const std::string templatePath = (home.dataFolder() + QStringLiteral("4pics.xlsx")).toStdString();
    const zip_support::Parts parts = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>"}};
    QVERIFY(zip_support::WriteZip(templatePath, parts));
    // 0xFFFFFFF0 is 4294967280, 16 bytes short of 4 GiB, while the real parts are about a hundred
    // bytes each. The message is searched for the same number in decimal, which ties the refusal
    // to the declared size.
    QVERIFY(zip_support::PatchDeclaredSizes(templatePath, zip_support::AllDeclared(parts, 0xFFFFFFF0u)));

    MessageRecorder messages;
    // Leaving the keypad by cancelButton with an ID typed leads to that ID's stills, not to the
    // live picture; the check of the display mode below relies on it.
    KeypadAnswerer keypad(TypeThenPress(QStringLiteral("1234"), "cancelButton"));
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QCOMPARE(window.displayMode(), screen::DisplayMode::FourStills);
    auto* button = window.findChild<QPushButton*>(QStringLiteral("c%1").arg(screen::id::Menu));
    QVERIFY(button != nullptr && button->isVisible());
    // The click and the menu's answer are handed over together, because a popup menu that runs its
    // own event loop would hold the click until it is closed.
    testing_support::AnswerPopup([button] { QTest::mouseClick(button, Qt::LeftButton); },
                                 [](QMenu* menu) { testing_support::ClickPopupItem(menu, 32807); });

    QCOMPARE(messages.messages.size(), 1);
    QVERIFY2(messages.messages[0].startsWith(QStringLiteral("印刷できません: ")),
             qPrintable(messages.messages[0]));
    QVERIFY2(messages.messages[0].contains(QStringLiteral("4294967280")), qPrintable(messages.messages[0]));
    // Hidden and system entries are included so that a half-written file under a dot name would
    // also be found; the two dot entries must be left out or no folder would count as empty.
    QVERIFY(QDir(home.dataFolder() + QStringLiteral("workbooks"))
                .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    // The program goes on: the window is up and answers the next command.
    QVERIFY(window.isVisible());
    QCOMPARE(window.displayMode(), screen::DisplayMode::FourStills);
    window.close();
}

VISTREL_QTEST_MAIN(WriteLinksTest)
#include "test_write_links.moc"
