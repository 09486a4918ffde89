#pragma once

// Stand-ins for the desktop's screen saver and for logind, and a private message bus to offer them on, for
// tests of the sleep inhibitor, in process or through the real program (started with
// DBUS_SESSION_BUS_ADDRESS set to PrivateBus::address()). List this header in the test's SOURCES so that
// its classes are moc'ed.

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <set>

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace testing_support {

// A dbus-daemon of its own, listening in a temporary folder; ended with the object.
class PrivateBus {
public:
    // False (with the reason in error()) when dbus-daemon is missing or does not start.
    bool start() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return fail(QStringLiteral("dbus-daemon is not installed (scripts/setup installs it)"));
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write the bus configuration"));
        config.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                "<auth>EXTERNAL</auth><policy context=\"default\">"
                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                "<allow own=\"*\"/></policy></busconfig>\n")
                .arg(m_dir.path())
                .toUtf8());
        config.close();
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config.fileName(),
                                QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted()) return fail(QStringLiteral("dbus-daemon did not start"));
        if (!QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 10000))
            return fail(QStringLiteral("dbus-daemon printed no address"));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !m_address.isEmpty() || fail(QStringLiteral("dbus-daemon printed an empty address"));
    }

    ~PrivateBus() {
        for (int i = 1; i <= m_connections; ++i) QDBusConnection::disconnectFromBus(name(i));
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished();
        }
    }

    QString address() const { return m_address; }
    QString error() const { return m_error; }

    // A new connection of this process to the bus.
    QDBusConnection connect() { return QDBusConnection::connectToBus(m_address, name(++m_connections)); }

private:
    bool fail(const QString& error) {
        m_error = error;
        return false;
    }
    QString name(int i) const {
        return QStringLiteral("private-bus-%1-%2").arg(reinterpret_cast<quintptr>(this)).arg(i);
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    int m_connections = 0;
};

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
    QDBusUnixFileDescriptor Inhibit(const QString& whatToInhibit, const QString& /*who*/,
                                    const QString& /*why*/, const QString& inhibitMode) {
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

}  // namespace testing_support
