#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "archive/archive_settings.h"
#include "archive/commitment_report.h"
#include "archive/network_stop.h"

struct T_ASC_Association;
struct T_ASC_Network;

namespace archive {

// Listens on this program's own port for the archive's commitment reports (N-EVENT-REPORT on an association
// the archive opens), on a thread of its own. Only the archive's AE title calling this program's title is
// accepted; anyone else is rejected with the reason. Each report goes to the handler (on the listener's
// thread) before the archive is answered. Stop() ends the thread within about a second.
class CommitmentListener {
public:
    using Handler = std::function<void(const CommitmentReport&)>;

    CommitmentListener(ArchiveSettings settings, Handler handler);
    ~CommitmentListener();
    CommitmentListener(const CommitmentListener&) = delete;
    CommitmentListener& operator=(const CommitmentListener&) = delete;

    // Opens the port and starts listening; false (and why) when the port cannot be had.
    bool Start(std::string& error);
    void Stop();

private:
    void Run();
    void Serve(T_ASC_Association* association);

    const ArchiveSettings m_settings;
    const Handler m_handler;
    NetworkStop m_networkStop;
    T_ASC_Network* m_network = nullptr;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

}  // namespace archive
