#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace platform {

// Catches SIGTERM and SIGINT from here on; a request that arrives before a TerminationSignals object
// exists is kept and delivered as soon as one does. Called first thing in main, so no request made while
// the program starts can kill it mid-write.
void CatchTerminationSignals();

// Turns SIGTERM and SIGINT into a call on the user interface thread, so that a service manager or Ctrl+C ends
// the program in order (recordings discarded, settings written) instead of killing it mid-write.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace platform
