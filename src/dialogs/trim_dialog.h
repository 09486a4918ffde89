#pragma once

// CTrimChan (dialog 164): the small progress dialog of a trim or re-stamp copy. The caller fills the job,
// runs it modally and reads the outcome: construct, set, exec, read.

#include <QDialog>
#include <QString>

#include "playback/trim_worker.h"

class QLabel;
class QPushButton;
class QTimer;

namespace dialogs {

class CTrimChan : public QDialog {
    Q_OBJECT

public:
    explicit CTrimChan(QWidget* parent = nullptr);
    ~CTrimChan() override;  // cancels a copy that still runs and waits for it

    // Inputs: source, target, markers (equal markers select the re-stamp), id and the writer's settings.
    playback::TrimJob job;

    // Output, valid once exec() has returned: waits for the worker, then tells what became of the copy.
    // The file is in place exactly when this is kCompleted (a Cancel pressed as the last frame was written
    // may still have completed it).
    playback::TrimOutcome outcome();

    // "frames : %04d/%04d" of the frames written and the copy's total.
    static QString FramesText(int written, int total);

public slots:
    void accept() override;  // OK: ignored while the copy runs
    void reject() override;  // Cancel, Escape or the close box: stops the copy after the frame in hand

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tick();

    playback::TrimWorker m_worker;
    QLabel* m_frames = nullptr;
    QTimer* m_timer = nullptr;
    bool m_started = false;
};

}  // namespace dialogs
