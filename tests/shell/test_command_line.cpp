// The real program's command line: --help and --version answer and end, a bad option is refused with exit
// code 2. None of them may open a window or even look for a display: each run here is given Qt's X11
// platform and no display, where creating the application object would abort the program.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "runner/qtest_main.h"

namespace {

// Runs the built program as a child process and checks how it ended and what it printed on each
// output stream. Each test builds its environment with Headless(), which removes the display and
// the program's own variables, and passes it to RunProgram(), which hands back a Run. The data
// folders named to the program lie in temporary places, so a test can also check that nothing was
// created there. A Run starts out as a crash with exit code -1, so a program that never finished
// cannot pass for a normal exit.
struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

// Output and exit code are read only once the process has ended, so they are complete. A program
// that cannot be started or is still running after 30 seconds gives the untouched Run, -1 and
// CrashExit, and whatever it printed is dropped.
Run RunProgram(const QStringList& arguments, const QProcessEnvironment& environment) {
    Run run;
    QProcess process;
    process.setProgram(qEnvironmentVariable("VISTREL_BIN") + QStringLiteral("/vistrel"));
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.start();
    if (!process.waitForFinished(30000)) {
        process.kill();
        // Lets the killed child end before the return destroys its QProcess.
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private:
    // One folder serves all tests of the class and goes away with the test object. The tests check
    // that DataFolder() does not exist, so a run that created it would also fail later tests.
    QTemporaryDir m_home;

    // Starts from the real environment, so that the program still finds what it needs to load,
    // then takes out what would change the answers: a VISTREL_DATA_DIR set on the developer's
    // machine would otherwise appear in the help as the data folder.
    QProcessEnvironment Headless() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("VISTREL_DATA_DIR"));
        environment.remove(QStringLiteral("VISTREL_CAMERA_SOURCE"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The data home is moved below m_home, so the default folder is a known path and never the
        // one of the user who runs the tests.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("xdg")));
        return environment;
    }
    // The "xdg" part has to match XDG_DATA_HOME in Headless(). The closing slash is part of the
    // text the help is expected to print.
    QString DataFolder() const { return m_home.filePath(QStringLiteral("xdg/vistrel/")); }

private slots:
    // Qt Test runs no test function after a failure here, so an unset or wrong VISTREL_BIN is
    // reported once and not as exit code -1 in every test.
    void initTestCase() {
        QVERIFY(QFileInfo(qEnvironmentVariable("VISTREL_BIN") + QStringLiteral("/vistrel")).isExecutable());
    }

    // The options, their environment variables and where this user's data lives.
    void helpListsOptionsEnvironmentAndData_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")};
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")};
        // Neither -platform nor its value may be refused as unknown before --help is reached.
        QTest::newRow("after Qt's own option") << QStringList{
            QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--help")};
    }
    void helpListsOptionsEnvironmentAndData() {
        QFETCH(QStringList, arguments);
        const Run run = RunProgram(arguments, Headless());
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        // Warnings from Qt would land on standard error too, so this also shows that the help came
        // without them.
        QCOMPARE(run.err, QString());
        // The text searched for is also the failure message, so a missing entry is reported by
        // name.
        for (const char* text :
             {"--data-dir DIR", "--camera-source SRC", "--help", "--version", "VISTREL_DATA_DIR",
              "VISTREL_CAMERA_SOURCE", "XDG_DATA_HOME", "Vistrel_config.ini", "Vistrel_data.txt", "gazou/",
              "Vistrel_Help/vistrel.html"})
            QVERIFY2(run.out.contains(QLatin1String(text)), text);
        QVERIFY2(run.out.contains(QStringLiteral("data folder: ") + DataFolder()), qPrintable(run.out));
        QVERIFY2(!QFileInfo::exists(DataFolder()), "help created the data folder");
    }

    // The data folder this run would use, from the option, its variable or the user's data home.
    void helpNamesTheDataFolderOfThisRun_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("folder");
        const QString option = m_home.filePath(QStringLiteral("option"));
        const QString variable = m_home.filePath(QStringLiteral("variable"));
        // An empty variable column stands for a variable that is not set, which leaves the data
        // home as the last choice.
        QTest::newRow("data home") << QStringList{QStringLiteral("--help")} << QString() << DataFolder();
        QTest::newRow("variable") << QStringList{QStringLiteral("--help")} << variable
                                  << variable + QLatin1Char('/');
        // Both are given and differ, so the expected folder shows which wins: with /tmp/t as the
        // home, /tmp/t/option/ and not /tmp/t/variable/.
        QTest::newRow("option over variable")
            << QStringList{QStringLiteral("--data-dir"), option, QStringLiteral("--help")} << variable
            << option + QLatin1Char('/');
    }
    void helpNamesTheDataFolderOfThisRun() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, variable);
        QFETCH(QString, folder);
        QProcessEnvironment environment = Headless();
        // Skipped for an empty value, because a variable set to nothing is a different case from
        // one that is absent.
        if (!variable.isEmpty()) environment.insert(QStringLiteral("VISTREL_DATA_DIR"), variable);
        const Run run = RunProgram(arguments, environment);
        QCOMPARE(run.exitCode, 0);
        // The line end closes the match. Without it a longer path, such as the expected folder
        // with a subfolder added, would pass as well.
        QVERIFY2(run.out.contains(QStringLiteral("data folder: ") + folder + QLatin1Char('\n')),
                 qPrintable(run.out));
        QVERIFY(!QFileInfo::exists(folder));
    }

    // The whole output is compared, so an extra line fails. The expected version is joined to the
    // text at compile time and therefore has to be defined as a string literal.
    void versionPrintsTheProjectVersion() {
        for (const QString& option : {QStringLiteral("--version"), QStringLiteral("-v")}) {
            const Run run = RunProgram({option}, Headless());
            QCOMPARE(run.status, QProcess::NormalExit);
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.out, QStringLiteral("vistrel " VISTREL_EXPECTED_VERSION "\n"));
            QCOMPARE(run.err, QString());
        }
    }

    // A clear error naming what was wrong, on standard error, and exit code 2; nothing written anywhere.
    void badCommandLineIsRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown long option")
            << QStringList{QStringLiteral("--fullscreen")} << QStringLiteral("fullscreen");
        QTest::newRow("unknown short option") << QStringList{QStringLiteral("-x")} << QStringLiteral("x");
        QTest::newRow("argument") << QStringList{QStringLiteral("clip.wmv")} << QStringLiteral("clip.wmv");
        QTest::newRow("missing value")
            << QStringList{QStringLiteral("--data-dir")} << QStringLiteral("data-dir");
        // Unlike the row above, a value is given here, but it is empty.
        QTest::newRow("empty folder")
            << QStringList{QStringLiteral("--data-dir=")} << QStringLiteral("--data-dir");
        // A valid option with its value comes first, so the check has to go on to the rest of the
        // line.
        QTest::newRow("unknown after a good one")
            << QStringList{QStringLiteral("--camera-source"), QStringLiteral("pattern"),
                           QStringLiteral("--bogus")}
            << QStringLiteral("bogus");
    }
    // The variable points to an existing empty folder, where a file written before the refusal
    // would show. The default folder is checked as well, in case the program wrote there despite
    // the variable.
    void badCommandLineIsRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        QTemporaryDir data;
        QProcessEnvironment environment = Headless();
        environment.insert(QStringLiteral("VISTREL_DATA_DIR"), data.path());
        const Run run = RunProgram(arguments, environment);
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(QStringLiteral("vistrel: ")), qPrintable(run.err));
        QVERIFY2(run.err.contains(named), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("--help")), qPrintable(run.err));
        QVERIFY(QDir(data.path()).isEmpty());
        QVERIFY(!QFileInfo::exists(DataFolder()));
    }
};

VISTREL_QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
