/*
 * Turns SIGTERM and SIGINT into a callback run from the Qt event loop. The handler writes a byte
 * into one end of a process-wide socket pair, and a notifier on the other end reads it and makes
 * the call. Bytes stay in the socket until a notifier exists, so the handlers can be installed
 * well before the object.
 */
#include "platform/termination_signals.h"

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

#include <QSocketNotifier>

namespace platform {
namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void HandleTerminationSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: wake the user interface thread through the socket pair.
    [[maybe_unused]] ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

}  // namespace

void CatchTerminationSignals() {
    // A repeated call keeps the first pair, with any byte waiting in it, and just installs the
    // handlers again.
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    struct sigaction action {};
    action.sa_handler = HandleTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
    CatchTerminationSignals();
    if (g_signalPipe[0] < 0) return;
    m_notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] ssize_t got = ::read(g_signalPipe[1], &byte, 1);
        if (m_onSignal) m_onSignal();
    });
}

TerminationSignals::~TerminationSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace platform
