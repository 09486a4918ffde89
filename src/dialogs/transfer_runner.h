#pragma once

// The one backup or restore worker of the program. It outlives the progress dialog (Cancel closes the
// dialog at once and only asks the worker to stop), so the main window owns it; its destructor stops the
// worker and waits for it, which is quick because the copy looks at the stop request between chunks.

#include <atomic>
#include <thread>

#include "storage/backup.h"

namespace dialogs {

enum class TransferKind { kBackup, kRestore };

class TransferRunner {
public:
    TransferRunner() = default;
    ~TransferRunner();
    TransferRunner(const TransferRunner&) = delete;
    TransferRunner& operator=(const TransferRunner&) = delete;

    // Starts the worker on its own thread. False (nothing started) while an earlier run is still going.
    bool Start(TransferKind kind, storage::TransferJob job);
    bool Running() const { return m_alive.load(); }
    void RequestStop() { m_state.StopRequested = true; }
    // Waits for the worker to end (tests, shutdown).
    void Join();

    storage::TransferState& State() { return m_state; }

private:
    storage::TransferState m_state;
    std::atomic<bool> m_alive{false};
    std::thread m_thread;
};

}  // namespace dialogs
