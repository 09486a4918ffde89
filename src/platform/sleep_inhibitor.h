#pragma once

#include <memory>

#include <QObject>
#include <QString>

class QDBusConnection;

namespace platform {

// Keeps the screen from blanking and the computer from suspending while an examination records or a clip
// plays. It asks the desktop's screen saver (org.freedesktop.ScreenSaver Inhibit on the session bus) and,
// where there is none, logind (an "idle:sleep" inhibitor on the system bus, held as long as its file
// descriptor is open). Held while any reason holds, released as soon as none does. A computer with neither
// bus (a kiosk session) simply runs without: that is not an error and nothing is reported.
//
// The D-Bus calls are asynchronous, so a slow or hung bus never stalls the window. Lives on the interface
// thread; setHeld may be called from any thread (it is then handed over to that thread).
class SleepInhibitor : public QObject {
    Q_OBJECT

public:
    enum class Reason { kRecording = 1, kPlaying = 2 };
    enum class Via { kNone, kScreenSaver, kLogind };

    // On the desktop's own buses, connected to when something is first held, not at start.
    explicit SleepInhibitor(QObject* parent = nullptr);
    // On the given buses (tests start private ones); a connection that is not connected is skipped.
    SleepInhibitor(const QDBusConnection& session, const QDBusConnection& system, QObject* parent = nullptr);
    ~SleepInhibitor() override;  // releases what is held

    void setHeld(Reason reason, bool held);

    // Where the inhibitor is held at this moment; kNone while nothing holds it, while a request is still
    // on its way, or when no bus offers one.
    Via via() const { return m_via; }

signals:
    // The inhibitor was taken or released (via() changed).
    void viaChanged();

private:
    void update();
    void requestScreenSaver();
    void requestLogind();
    void setVia(Via via);
    QString reasonText() const;

    struct Buses;  // the two connections and logind's descriptor; Qt D-Bus stays out of this header
    Buses& buses();  // the connections, made on first use when none were given
    std::unique_ptr<Buses> m_buses;
    int m_reasons = 0;          // bit set of Reason values that hold
    bool m_requesting = false;  // an Inhibit call is on its way
    Via m_via = Via::kNone;
    uint m_cookie = 0;  // the screen saver's cookie while held there
};

// The program's own inhibitor: RunApplication installs one for its run. KeepAwake passes a reason to it, and
// does nothing when none is installed (tests that run the main window on their own).
void InstallSleepInhibitor(SleepInhibitor* inhibitor);
void KeepAwake(SleepInhibitor::Reason reason, bool held);

}  // namespace platform
