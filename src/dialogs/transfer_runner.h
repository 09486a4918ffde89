#pragma once

// The one backup or restore job of the program. It outlives the progress dialog (Cancel closes the
// dialog at once and only asks the worker to stop), so the main window owns it; its destructor stops the
// worker and waits for it, which is quick because the copy looks at the stop request between chunks.
// It reports the counters (copied of all) each time they move on, and its end (platform::Job).

#include "platform/job.h"
#include "storage/backup.h"

namespace dialogs {

enum class TransferKind { kBackup, kRestore };

class TransferRunner : public platform::Job {
public:
    TransferRunner() = default;
    ~TransferRunner() override;

    // Starts the worker. False (nothing started) while an earlier run is still going.
    bool Start(TransferKind kind, storage::TransferJob job);
    bool Running() const { return active(); }
    void RequestStop() { cancel(); }
    // Waits for the worker to end (tests, shutdown).
    void Join() { join(); }

    storage::TransferState& State() { return m_state; }

protected:
    void stopping() override { m_state.StopRequested = true; }

private:
    storage::TransferState m_state;
};

}  // namespace dialogs
