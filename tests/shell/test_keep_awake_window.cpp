// The real main window keeps the screen awake while it records and while a clip plays, seen on a stand-in
// for the desktop's screen saver on a private message bus.
#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "platform/dbus_stand_ins.h"
#include "platform/sleep_inhibitor.h"
#include "runner/qtest_main.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

using testing_support::LiveFor1234;
using testing_support::ScreenSaverStandIn;
using testing_support::TempHome;

class KeepAwakeWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void heldWhileLiveRecords();
    void heldWhileTheClipPlays();
    void releasedWhenTheProgramEnds();
    void programRunsWithoutAnyBus();

private:
    bool held() const { return !m_screenSaver.active.empty(); }
    void startLive();

    testing_support::PrivateBus m_bus;
    QDBusConnection m_service{QString()};
    ScreenSaverStandIn m_screenSaver;
    std::unique_ptr<platform::SleepInhibitor> m_inhibitor;
    std::unique_ptr<LiveFor1234> m_live;
    CVistrel2Dlg* m_window = nullptr;  // m_live's window
};

void KeepAwakeWindowTest::initTestCase() {
    QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
    m_service = m_bus.connect();
    QVERIFY(m_service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_screenSaver,
                                     QDBusConnection::ExportAllSlots));
    QVERIFY(m_service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
}

// The program's inhibitor, as RunApplication installs it, on the private bus; no system bus.
void KeepAwakeWindowTest::init() {
    m_inhibitor = std::make_unique<platform::SleepInhibitor>(
        m_bus.connect(), QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                       QStringLiteral("no-system-bus")));
    platform::InstallSleepInhibitor(m_inhibitor.get());
    m_live = std::make_unique<LiveFor1234>();
    m_window = &m_live->window;
    m_window->resize(1280, 720);
}

void KeepAwakeWindowTest::cleanup() {
    if (m_window) m_window->close();
    m_window = nullptr;
    m_live.reset();
    platform::InstallSleepInhibitor(nullptr);
    m_inhibitor.reset();
    QTRY_VERIFY(!held());
}

void KeepAwakeWindowTest::startLive() {
    QVERIFY(!held());
    QVERIFY(m_live->start());
    QTRY_VERIFY(held());
    QCOMPARE(m_screenSaver.application, QStringLiteral("Vistrel"));
}

// Taken when Live starts, given back when the recording ends, whichever way.
void KeepAwakeWindowTest::heldWhileLiveRecords() {
    startLive();
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY_WITH_TIMEOUT(m_window->examination().state().RecordingMillis.load() >= 1000, 10000);
    QVERIFY(held());
    QTest::keyClick(m_window, Qt::Key_F3);
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::FourStills);
    QTRY_VERIFY(!held());

    // A second examination takes it again; the stop button plays the recording, which keeps it.
    QTest::keyClick(m_window, Qt::Key_F1);
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::Live);
    QTRY_VERIFY(held());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->examination().state().RecordingMillis.load() >= 2000, 10000);
    auto* stop = m_window->findChild<QPushButton*>(QStringLiteral("c1007"));
    QVERIFY(stop != nullptr && stop->isVisible());
    const int inhibitCalls = m_screenSaver.inhibitCalls;
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::Playback);
    QVERIFY(!m_window->examination().running());
    QVERIFY(m_window->playback().player().running());
    QTest::qWait(300);
    QVERIFY(held());
    QCOMPARE(m_screenSaver.inhibitCalls, inhibitCalls);  // handed over without a gap
    QTest::keyClick(m_window, Qt::Key_F3);
    QTRY_VERIFY(!held());
}

// Held while the clip plays; given back on pause and at the end of the clip.
void KeepAwakeWindowTest::heldWhileTheClipPlays() {
    startLive();
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY_WITH_TIMEOUT(m_window->examination().state().RecordingMillis.load() >= 2000, 10000);
    QTest::keyClick(m_window, Qt::Key_F3);
    QTRY_VERIFY(!held());

    QTest::keyClick(m_window, Qt::Key_F2);  // the examination's recording plays again
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::Playback);
    auto& player = m_window->playback().state();
    QTRY_VERIFY(player.PlayPosition.load() > 5);
    QTRY_VERIFY(held());
    QTest::keyClick(m_window, Qt::Key_Space);
    QVERIFY(player.Paused.load());
    QTRY_VERIFY(!held());
    QTest::keyClick(m_window, Qt::Key_Space);
    QTRY_VERIFY(held());
    // The clip ends by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->playback().player().running(), 10000);
    QTRY_VERIFY(!held());

    // Played again, then left for the four stills.
    QTest::keyClick(m_window, Qt::Key_Space);
    QTRY_VERIFY(held());
    QTest::keyClick(m_window, Qt::Key_F3);
    QCOMPARE(m_window->displayMode(), screen::DisplayMode::FourStills);
    QTRY_VERIFY(!held());
}

// The exit while Live records gives it back before the inhibitor itself is gone.
void KeepAwakeWindowTest::releasedWhenTheProgramEnds() {
    startLive();
    if (QTest::currentTestFailed()) return;
    m_window->close();
    QTRY_VERIFY(!held());
    QVERIFY(m_inhibitor->via() == platform::SleepInhibitor::Via::kNone);
}

// A kiosk session with neither bus: the real program starts, writes its files and ends normally.
void KeepAwakeWindowTest::programRunsWithoutAnyBus() {
    TempHome home;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/session"));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/system"));
    process.setProcessEnvironment(environment);
    QVERIFY(testing_support::StartProgram(process, home.dataFolder()));
    // The data file is written by the start-up after the inhibitor was made.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home.dataFolder() + QStringLiteral("Vistrel_data.txt")),
                             20000);
    QCOMPARE(process.state(), QProcess::Running);
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

VISTREL_QTEST_MAIN(KeepAwakeWindowTest)
#include "test_keep_awake_window.moc"
