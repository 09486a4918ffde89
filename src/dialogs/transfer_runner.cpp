#include "dialogs/transfer_runner.h"

namespace dialogs {

TransferRunner::~TransferRunner() {
    RequestStop();
    Join();
}

bool TransferRunner::Start(TransferKind kind, storage::TransferJob job) {
    if (m_alive.load()) return false;
    Join();
    m_state.Reset();  // the stop request is cleared before the worker exists: a later request is never lost
    m_alive = true;
    m_thread = std::thread([this, kind, job = std::move(job)] {
        if (kind == TransferKind::kBackup) {
            storage::BackupWorker(job, m_state);
        } else {
            storage::RestoreWorker(job, m_state);
        }
        m_alive = false;
    });
    return true;
}

void TransferRunner::Join() {
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace dialogs
