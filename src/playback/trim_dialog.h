#pragma once

// CTrimChan: the small progress dialog of a trim or re-stamp copy, a view of the trim worker. The caller
// fills the job, runs it modally and reads the outcome: construct, set, exec, read. The worker reports
// every frame it wrote and its end; the dialog shows the count and closes by itself at the end.

#include <QDialog>
#include <QString>

#include "platform/job_signals.h"
#include "playback/trim_worker.h"

class QLabel;

namespace playback {

class CTrimChan : public QDialog {
    Q_OBJECT

public:
    explicit CTrimChan(QWidget* parent = nullptr);
    ~CTrimChan() override;  // cancels a copy that still runs and waits for it

    // Inputs: the kind, source, target, markers, id and the writer's settings.
    TrimJob job;

    // Output, valid once exec() has returned: waits for the worker, then tells what became of the copy.
    // The file is in place exactly when this is kCompleted (a Cancel pressed as the last frame was written
    // may still have completed it).
    TrimOutcome outcome();

    // "frames : %04d/%04d" of the frames written and the copy's total.
    static QString FramesText(int written, int total);

public slots:
    void accept() override;  // OK: ignored while the copy runs
    void reject() override;  // Cancel, Escape or the close box: stops the copy after the frame in hand

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showFrames(int written, int total);
    void copyEnded();

    TrimWorker m_worker;
    platform::JobSignals m_reports{m_worker};
    QLabel* m_frames = nullptr;
    bool m_started = false;
};

}  // namespace playback
