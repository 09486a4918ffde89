#include "platform/sleep_inhibitor.h"

#include <atomic>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QThread>

namespace platform {
namespace {

constexpr int kCallTimeoutMs = 5000;
const QString kApplicationName = QStringLiteral("Vistrel");

std::atomic<SleepInhibitor*> g_installed{nullptr};

QDBusMessage UnInhibitCall(uint cookie) {
    return QDBusMessage::createMethodCall(
               QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
               QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"))
           << cookie;
}

}  // namespace

struct SleepInhibitor::Buses {
    QDBusConnection session;
    QDBusConnection system;
    QDBusUnixFileDescriptor logindFd;  // logind's descriptor while held there; closing it releases
};

// Connecting to the buses (starting a session bus where none runs) waits on other processes: that is left
// for the first recording, out of the way of the program's start.
SleepInhibitor::SleepInhibitor(QObject* parent) : QObject(parent) {}

SleepInhibitor::SleepInhibitor(const QDBusConnection& session, const QDBusConnection& system, QObject* parent)
    : QObject(parent), m_buses(new Buses{session, system, {}}) {}

SleepInhibitor::Buses& SleepInhibitor::buses() {
    if (!m_buses) m_buses.reset(new Buses{QDBusConnection::sessionBus(), QDBusConnection::systemBus(), {}});
    return *m_buses;
}

SleepInhibitor::~SleepInhibitor() {
    if (m_via == Via::kScreenSaver) {
        // Sent without waiting; the screen saver also drops the cookie when this connection closes.
        buses().session.send(UnInhibitCall(m_cookie));
    }
    // logind's descriptor closes with the object, which ends its inhibitor.
}

void SleepInhibitor::setHeld(Reason reason, bool held) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, reason, held] { setHeld(reason, held); }, Qt::QueuedConnection);
        return;
    }
    const int bit = static_cast<int>(reason);
    m_reasons = held ? (m_reasons | bit) : (m_reasons & ~bit);
    update();
}

QString SleepInhibitor::reasonText() const {
    if (m_reasons & static_cast<int>(Reason::kRecording)) return QStringLiteral("Recording an examination");
    return QStringLiteral("Playing a clip");
}

void SleepInhibitor::setVia(Via via) {
    if (m_via == via) return;
    m_via = via;
    emit viaChanged();
}

// Brings what is held in line with the reasons. While a request is on its way nothing else is sent; its
// answer calls update again.
void SleepInhibitor::update() {
    if (m_requesting) return;
    const bool wanted = m_reasons != 0;
    if (wanted && m_via == Via::kNone) {
        requestScreenSaver();
    } else if (!wanted && m_via == Via::kScreenSaver) {
        buses().session.send(UnInhibitCall(m_cookie));
        m_cookie = 0;
        setVia(Via::kNone);
    } else if (!wanted && m_via == Via::kLogind) {
        buses().logindFd = QDBusUnixFileDescriptor();  // closes our copy: logind ends the inhibitor
        setVia(Via::kNone);
    }
}

void SleepInhibitor::requestScreenSaver() {
    if (!buses().session.isConnected()) {
        requestLogind();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
    call << kApplicationName << reasonText();
    m_requesting = true;
    auto* watcher = new QDBusPendingCallWatcher(buses().session.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            requestLogind();  // no screen saver on this desktop
            return;
        }
        m_requesting = false;
        m_cookie = reply.value();
        setVia(Via::kScreenSaver);
        update();  // the reasons may have ended meanwhile
    });
}

void SleepInhibitor::requestLogind() {
    if (!buses().system.isConnected()) {
        m_requesting = false;
        return;  // nothing to ask: the machine runs without an inhibitor
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle:sleep") << kApplicationName << reasonText() << QStringLiteral("block");
    m_requesting = true;
    auto* watcher = new QDBusPendingCallWatcher(buses().system.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_requesting = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError() || !reply.value().isValid()) return;  // no logind either
        buses().logindFd = reply.value();
        setVia(Via::kLogind);
        update();
    });
}

void InstallSleepInhibitor(SleepInhibitor* inhibitor) {
    g_installed.store(inhibitor);
}

void KeepAwake(SleepInhibitor::Reason reason, bool held) {
    if (SleepInhibitor* inhibitor = g_installed.load()) inhibitor->setHeld(reason, held);
}

}  // namespace platform
