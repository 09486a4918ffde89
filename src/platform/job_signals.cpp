/*
 * Passes a job's two callbacks on as Qt signals, clearing both before the object they capture is
 * gone.
 */
#include "platform/job_signals.h"

namespace platform {

JobSignals::JobSignals(Job& job, QObject* parent) : QObject(parent), m_job(job) {
    m_job.onProgress([this](int done, int total) { emit progress(done, total); });
    m_job.onFinished([this] { emit finished(); });
}

JobSignals::~JobSignals() {
    m_job.onProgress({});
    m_job.onFinished({});
}

}  // namespace platform
