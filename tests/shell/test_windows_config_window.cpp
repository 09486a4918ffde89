// A configuration file copied in from a Windows installation: the real main window files into the default
// save folder, tells the examiner which setting it ignored and keeps the setting as it was.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include "runner/qtest_main.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

using testing_support::KeypadAnswerer;
using testing_support::MessageRecorder;
using testing_support::PatternCamera;
using testing_support::ReadAll;
using testing_support::TempHome;
using testing_support::TypeThenPress;
using testing_support::WriteAll;

namespace {

// Every file and folder below `root` whose path holds a drive letter or a backslash.
QStringList WindowsLookingEntries(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("C:")) || path.contains(QLatin1Char('\\'))) found << path;
    }
    return found;
}

}  // namespace

class WindowsConfigWindowTest : public QObject {
    Q_OBJECT
private slots:
    void windowsSaveFolderIsIgnoredAndKept();
};

void WindowsConfigWindowTest::windowsSaveFolderIsIgnoredAndKept() {
    TempHome home;
    QTemporaryDir workingFolder;
    const QString startedIn = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workingFolder.path()));
    const QString data = home.dataFolder();
    // CP932 with CR LF, as the Windows program wrote it; "ref0 text:" holds 耳：正常.
    const QByteArray windowsLine = QByteArrayLiteral("SaveFolder:C:\\Quorvane\\gazou\\");
    QVERIFY(WriteAll(data + QStringLiteral("Vistrel_config.ini"),
                     QByteArrayLiteral("Camera Number:0\r\n(*)Video Capture size(x,y):640,480\r\n"
                                       "ref0 text:\x8e\xa8\x81\x46\x90\xb3\x8f\xed\r\n") +
                         windowsLine + QByteArrayLiteral("\r\n")));
    // A capture of the old computer, copied into the default save folder's year folder as the README says.
    const QString copiedIn = QStringLiteral("2024/0000123420240615103045.jpg");
    QVERIFY(WriteAll(data + QStringLiteral("gazou/") + copiedIn, QByteArrayLiteral("\xff\xd8\xff\xd9")));

    {
        MessageRecorder messages;
        KeypadAnswerer keypad(TypeThenPress(QStringLiteral("1234"), "startCaptureButton"));
        CVistrel2Dlg window(PatternCamera(), data.toStdString());
        window.resize(1280, 720);
        QVERIFY(testing_support::StartPastKeypad(window, keypad));
        QCOMPARE(window.displayMode(), screen::DisplayMode::Live);

        // Told once, naming the ignored line and the folder used instead.
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages[0].contains(QString::fromLatin1(windowsLine)),
                 qPrintable(messages.messages[0]));
        QVERIFY2(messages.messages[0].contains(data + QStringLiteral("gazou/")),
                 qPrintable(messages.messages[0]));
        QCOMPARE(QString::fromStdString(window.library().index().SaveFolder()),
                 data + QStringLiteral("gazou/"));
        QCOMPARE(QString::fromStdString(window.state().settings.Get(storage::kSaveFolder)),
                 QString::fromLatin1(windowsLine.mid(11)));

        // A still of the examination lands in the default save folder's year folder, as does the recording.
        const QString yearFolder =
            data + QStringLiteral("gazou/") + QString::number(QDate::currentDate().year());
        QTRY_VERIFY(window.examination().state().RecordingMillis.load() > 300);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(QDir(yearFolder).entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), 1);
        QVERIFY(QString::fromStdString(window.examination().recordingFile()).startsWith(yearFolder + '/'));
        const QStringList lines = QString::fromUtf8(ReadAll(data + QStringLiteral("Vistrel_data.txt")))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The copied capture was found by the start-up's rebuild; the new still follows it.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], copiedIn);
        QVERIFY(lines[1].endsWith(QStringLiteral(".jpg")));
        QVERIFY(QFileInfo::exists(data + QStringLiteral("gazou/") + lines[1]));
        window.close();
    }

    // Nothing named after the Windows path was made, neither in the working folder nor in the data folder,
    // and the configuration file still holds the Windows value for the computer it came from.
    QVERIFY(QDir::setCurrent(startedIn));
    QCOMPARE(WindowsLookingEntries(workingFolder.path()), QStringList());
    QCOMPARE(WindowsLookingEntries(data), QStringList());
    const QByteArray config = ReadAll(data + QStringLiteral("Vistrel_config.ini"));
    QVERIFY2(config.contains(windowsLine + "\r\n") || config.contains(windowsLine + "\n"),
             config.constData());
}

VISTREL_QTEST_MAIN(WindowsConfigWindowTest)
#include "test_windows_config_window.moc"
