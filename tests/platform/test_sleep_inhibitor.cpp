// The screen-blanking inhibitor against stand-ins for the desktop's screen saver and for logind, on a private
// message bus that the test starts, and with no bus at all.

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <set>

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/sleep_inhibitor.h"

using platform::SleepInhibitor;
using Reason = platform::SleepInhibitor::Reason;
using Via = platform::SleepInhibitor::Via;

// org.freedesktop.ScreenSaver as a desktop offers it: a cookie per Inhibit, given back with UnInhibit.
class ScreenSaverStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    std::set<uint> active;
    int inhibitCalls = 0;
    QString application;
    QString reason;

public slots:
    uint Inhibit(const QString& applicationName, const QString& reasonForInhibit) {
        ++inhibitCalls;
        application = applicationName;
        reason = reasonForInhibit;
        active.insert(m_next);
        return m_next++;
    }
    void UnInhibit(uint cookie) { active.erase(cookie); }

private:
    uint m_next = 41;
};

// org.freedesktop.login1.Manager's Inhibit: the inhibitor lasts while the caller keeps the returned
// descriptor (the write end of a pipe whose read end the stand-in watches) open.
class LogindStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~LogindStandIn() override {
        if (m_readEnd >= 0) ::close(m_readEnd);
    }
    QString what;
    QString mode;
    int inhibitCalls = 0;

    // True while some process still holds the descriptor handed out.
    bool held() const {
        if (m_readEnd < 0) return false;
        char byte = 0;
        return ::read(m_readEnd, &byte, 1) < 0 && errno == EAGAIN;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& whatToInhibit, const QString& /*who*/, const QString& /*why*/,
                                    const QString& inhibitMode) {
        ++inhibitCalls;
        what = whatToInhibit;
        mode = inhibitMode;
        int fds[2];
        if (::pipe(fds) != 0) return {};
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        if (m_readEnd >= 0) ::close(m_readEnd);
        m_readEnd = fds[0];
        QDBusUnixFileDescriptor handed(fds[1]);  // a copy of the write end goes out with the reply
        ::close(fds[1]);
        return handed;
    }

private:
    int m_readEnd = -1;
};

class TestSleepInhibitor : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    int m_connections = 0;

    QDBusConnection connect() {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("test%1").arg(++m_connections));
    }

private slots:
    void initTestCase() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        QVERIFY2(!daemon.isEmpty(), "dbus-daemon is not installed (scripts/setup installs it)");
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                    "<auth>EXTERNAL</auth><policy context=\"default\">"
                                    "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                    "<allow own=\"*\"/></policy></busconfig>\n")
                         .arg(m_dir.path())
                         .toUtf8());
        config.close();
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        QVERIFY(m_daemon.waitForStarted());
        QVERIFY(QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 10000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase() {
        for (int i = 1; i <= m_connections; ++i) QDBusConnection::disconnectFromBus(QStringLiteral("test%1").arg(i));
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    // Held while either reason holds; released (the cookie given back) as soon as neither does.
    void screenSaverHeldWhileEitherReasonHolds() {
        QDBusConnection service = connect();
        ScreenSaverStandIn screenSaver;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        SleepInhibitor inhibitor(connect(), connect());
        inhibitor.setHeld(Reason::kRecording, true);
        QTRY_COMPARE(inhibitor.via(), Via::kScreenSaver);
        QCOMPARE(screenSaver.active.size(), std::size_t{1});
        QCOMPARE(screenSaver.application, QStringLiteral("Vistrel"));
        QVERIFY(!screenSaver.reason.isEmpty());

        inhibitor.setHeld(Reason::kPlaying, true);
        inhibitor.setHeld(Reason::kRecording, false);
        QTest::qWait(100);
        QCOMPARE(inhibitor.via(), Via::kScreenSaver);
        QCOMPARE(screenSaver.inhibitCalls, 1);
        QCOMPARE(screenSaver.active.size(), std::size_t{1});

        inhibitor.setHeld(Reason::kPlaying, false);
        QCOMPARE(inhibitor.via(), Via::kNone);
        QTRY_VERIFY(screenSaver.active.empty());

        // Taken again for the next examination, released by the program's own entry point.
        platform::InstallSleepInhibitor(&inhibitor);
        platform::KeepAwake(Reason::kRecording, true);
        QTRY_COMPARE(screenSaver.active.size(), std::size_t{1});
        platform::KeepAwake(Reason::kRecording, false);
        QTRY_VERIFY(screenSaver.active.empty());
        platform::InstallSleepInhibitor(nullptr);

        service.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        service.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    }

    // A playback that ends before the screen saver has answered leaves nothing held behind.
    void releasedBeforeTheAnswerCameIsGivenBack() {
        QDBusConnection service = connect();
        ScreenSaverStandIn screenSaver;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        SleepInhibitor inhibitor(connect(), connect());
        inhibitor.setHeld(Reason::kPlaying, true);
        inhibitor.setHeld(Reason::kPlaying, false);
        QTRY_COMPARE(screenSaver.inhibitCalls, 1);
        QTRY_VERIFY(screenSaver.active.empty());
        QTest::qWait(100);
        QCOMPARE(inhibitor.via(), Via::kNone);
        QVERIFY(screenSaver.active.empty());

        service.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        service.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    }

    // Without a screen saver the idle and sleep inhibitor of logind stands in, held by its descriptor.
    void logindWhenNoScreenSaver() {
        QDBusConnection service = connect();
        LogindStandIn logind;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.login1")));

        SleepInhibitor inhibitor(connect(), connect());
        inhibitor.setHeld(Reason::kRecording, true);
        QTRY_COMPARE(inhibitor.via(), Via::kLogind);
        QCOMPARE(logind.what, QStringLiteral("idle:sleep"));
        QCOMPARE(logind.mode, QStringLiteral("block"));
        QTest::qWait(100);
        QVERIFY(logind.held());

        inhibitor.setHeld(Reason::kRecording, false);
        QCOMPARE(inhibitor.via(), Via::kNone);
        QTRY_VERIFY(!logind.held());
        QCOMPARE(logind.inhibitCalls, 1);

        service.unregisterService(QStringLiteral("org.freedesktop.login1"));
        service.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    }

    // A kiosk without any bus: holding and releasing do nothing and report nothing.
    void noBusIsNoError() {
        SleepInhibitor inhibitor(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                               QStringLiteral("nobus1")),
                                 QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                               QStringLiteral("nobus2")));
        inhibitor.setHeld(Reason::kRecording, true);
        inhibitor.setHeld(Reason::kPlaying, true);
        QTest::qWait(50);
        QCOMPARE(inhibitor.via(), Via::kNone);
        inhibitor.setHeld(Reason::kRecording, false);
        inhibitor.setHeld(Reason::kPlaying, false);
        QCOMPARE(inhibitor.via(), Via::kNone);
        QDBusConnection::disconnectFromBus(QStringLiteral("nobus1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("nobus2"));
    }
};

QTEST_GUILESS_MAIN(TestSleepInhibitor)
#include "test_sleep_inhibitor.moc"
