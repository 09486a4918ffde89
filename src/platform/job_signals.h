#pragma once

#include <QObject>

#include "platform/job.h"

namespace platform {

// A job as the user interface sees it: its reports arrive as signals. They are emitted on the worker, so
// a receiver on the interface thread gets them queued, in the order the worker sent them; `finished`
// comes after the last `progress`. Made before the job starts; once this is gone, the job tells no one.
class JobSignals : public QObject {
    Q_OBJECT

public:
    explicit JobSignals(Job& job, QObject* parent = nullptr);
    ~JobSignals() override;

signals:
    void progress(int done, int total);
    void finished();

private:
    Job& m_job;
};

}  // namespace platform
