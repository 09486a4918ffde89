// The screen-blanking inhibitor against stand-ins for the desktop's screen saver and for logind, on a private
// message bus that the test starts, and with no bus at all.

#include <thread>

#include <QDBusConnection>
#include <QtTest>

#include "platform/dbus_stand_ins.h"
#include "platform/sleep_inhibitor.h"
#include "runner/qtest_main.h"

using platform::SleepInhibitor;
using Reason = platform::SleepInhibitor::Reason;
using Via = platform::SleepInhibitor::Via;
using testing_support::LogindStandIn;
using testing_support::ScreenSaverStandIn;

class TestSleepInhibitor : public QObject {
    Q_OBJECT

private:
    // One bus serves the whole run, so a name or object left registered by one test would still be
    // there for the next.
    testing_support::PrivateBus m_bus;

    // This name hides QObject::connect inside the class; a signal connection made here has to be
    // written QObject::connect.
    QDBusConnection connect() { return m_bus.connect(); }

private slots:
    // Qt Test calls this once before the first test and runs none of them if it fails, so a bus
    // that will not start is reported once with its own error text.
    void initTestCase() { QVERIFY2(m_bus.start(), qPrintable(m_bus.error())); }

    // Held while either reason holds; released (the cookie given back) as soon as neither does.
    void screenSaverHeldWhileEitherReasonHolds() {
        QDBusConnection service = connect();
        ScreenSaverStandIn screenSaver;
        // The object is exported before the name is claimed, so whoever sees the name on the bus
        // already finds the object behind it.
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        // Both connections lead to the private bus, so the real desktop's services play no part in
        // the result.
        SleepInhibitor inhibitor(connect(), connect());
        inhibitor.setHeld(Reason::kRecording, true);
        // The answer travels over the bus and is handled by this thread's event loop, which
        // QTRY_COMPARE keeps running while it polls. A plain QCOMPARE would look too early.
        QTRY_COMPARE(inhibitor.via(), Via::kScreenSaver);
        QCOMPARE(screenSaver.active.size(), std::size_t{1});
        QCOMPARE(screenSaver.application, QStringLiteral("Vistrel"));
        QVERIFY(!screenSaver.reason.isEmpty());

        // The second reason is set before the first is dropped, so at no point are both off. That
        // is why a single Inhibit call and a single cookie are expected below.
        inhibitor.setHeld(Reason::kPlaying, true);
        inhibitor.setHeld(Reason::kRecording, false);
        // Gives a stray second request or an early release time to arrive; without the wait the
        // counts could match only because nothing had been delivered yet.
        QTest::qWait(100);
        QCOMPARE(inhibitor.via(), Via::kScreenSaver);
        QCOMPARE(screenSaver.inhibitCalls, 1);
        QCOMPARE(screenSaver.active.size(), std::size_t{1});

        inhibitor.setHeld(Reason::kPlaying, false);
        // The inhibitor's own state changes at once on release, while the screen saver hears of it
        // over the bus, so only the next check polls.
        QCOMPARE(inhibitor.via(), Via::kNone);
        QTRY_VERIFY(screenSaver.active.empty());

        // Taken again for the next examination, released by the program's own entry point.
        platform::InstallSleepInhibitor(&inhibitor);
        platform::KeepAwake(Reason::kRecording, true);
        QTRY_COMPARE(screenSaver.active.size(), std::size_t{1});
        platform::KeepAwake(Reason::kRecording, false);
        QTRY_VERIFY(screenSaver.active.empty());
        // Taken out before the local inhibitor is destroyed at the end of the test, so that
        // KeepAwake is not left with an object that is gone.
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
        // No event loop runs between the two calls, so the answer to the first cannot have been
        // handled when the release comes.
        inhibitor.setHeld(Reason::kPlaying, false);
        // Waiting for the call comes first because the active list is also empty before any
        // request arrives; the next check alone would pass without testing anything.
        QTRY_COMPARE(screenSaver.inhibitCalls, 1);
        QTRY_VERIFY(screenSaver.active.empty());
        // A late answer must not switch the state back to held, so both are looked at again after
        // a pause.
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
        // Only the logind name is on the bus here, which leaves the screen saver unanswered and
        // brings the fallback into use.
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.login1")));

        SleepInhibitor inhibitor(connect(), connect());
        inhibitor.setHeld(Reason::kRecording, true);
        QTRY_COMPARE(inhibitor.via(), Via::kLogind);
        QCOMPARE(logind.what, QStringLiteral("idle:sleep"));
        QCOMPARE(logind.mode, QStringLiteral("block"));
        // A logind lock lasts as long as its descriptor is open. The pause would reveal a
        // descriptor closed right after the reply, although via() already says kLogind.
        QTest::qWait(100);
        QVERIFY(logind.held());

        inhibitor.setHeld(Reason::kRecording, false);
        QCOMPARE(inhibitor.via(), Via::kNone);
        QTRY_VERIFY(!logind.held());
        QCOMPARE(logind.inhibitCalls, 1);

        service.unregisterService(QStringLiteral("org.freedesktop.login1"));
        service.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    }

    // The player's thread may say that a clip ended: the call is carried over to the interface thread.
    void heldAndReleasedFromAnotherThread() {
        QDBusConnection service = connect();
        ScreenSaverStandIn screenSaver;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        SleepInhibitor inhibitor(connect(), connect());
        // Joining at once puts the hold before the release. The thread is gone by then, so what
        // remains to be done must run in this thread's event loop, which the QTRY checks drive.
        std::thread([&inhibitor] { inhibitor.setHeld(Reason::kPlaying, true); }).join();
        QTRY_COMPARE(inhibitor.via(), Via::kScreenSaver);
        QCOMPARE(screenSaver.active.size(), std::size_t{1});
        std::thread([&inhibitor] { inhibitor.setHeld(Reason::kPlaying, false); }).join();
        // Polled, unlike the release in screenSaverHeldWhileEitherReasonHolds, because a call from
        // another thread takes effect here only after it has been carried over.
        QTRY_COMPARE(inhibitor.via(), Via::kNone);
        QTRY_VERIFY(screenSaver.active.empty());

        service.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        service.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    }

    // A kiosk without any bus: holding and releasing do nothing and report nothing.
    void noBusIsNoError() {
        // A socket path that does not exist yields a connection object that is not connected. The
        // names differ because Qt keeps connections by name and would hand back the first one for
        // a repeated name.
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
        // Qt keeps a named connection in its own table until it is disconnected by name.
        QDBusConnection::disconnectFromBus(QStringLiteral("nobus1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("nobus2"));
    }
};

VISTREL_QTEST_GUILESS_MAIN(TestSleepInhibitor)
#include "test_sleep_inhibitor.moc"
