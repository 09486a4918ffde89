#include "dialogs/transfer_runner.h"

namespace dialogs {

TransferRunner::~TransferRunner() {
    end();
}

bool TransferRunner::Start(TransferKind kind, storage::TransferJob job) {
    if (active()) return false;
    join();
    m_state.Reset();  // the stop request is cleared before the worker exists: a later request is never lost
    m_state.Counted = [this] { report(m_state.CopyCount.load(), m_state.AllCount.load()); };
    return launch([this, kind, job = std::move(job)] {
        if (kind == TransferKind::kBackup) {
            storage::BackupWorker(job, m_state);
        } else {
            storage::RestoreWorker(job, m_state);
        }
    });
}

}  // namespace dialogs
