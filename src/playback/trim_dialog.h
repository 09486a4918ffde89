#pragma once

// CTrimChan: the small progress dialog of a trim or re-stamp copy, a view of the trim worker. The caller
// fills the job, shows the dialog (modal: the copy starts as it appears) and follows ended(), queued, to
// read the outcome. The worker reports every frame it wrote and its end; the dialog shows the count and
// closes by itself at the end. A Cancel closes it at once; the program then takes no input until the worker
// has stopped after the frame in hand and ended() has come.

#include <QDialog>
#include <QString>

#include "platform/input_blocker.h"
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

    // Output, valid once ended() came: waits for the worker, then tells what became of the copy.
    // The file is in place exactly when this is kCompleted (a Cancel pressed as the last frame was written
    // may still have completed it).
    TrimOutcome outcome();

    // "frames : %04d/%04d" of the frames written and the copy's total.
    static QString FramesText(int written, int total);

signals:
    // The copy has ended (or never started), the dialog is closed: once, after show().
    void ended();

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
    // Up from a Cancel until the worker's end.
    platform::InputBlocker m_blocker{this};
    QLabel* m_frames = nullptr;
    bool m_started = false;
    bool m_ended = false;
};

}  // namespace playback
