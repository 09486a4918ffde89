/*
 * Runs a frame copy on a worker while a modal dialog shows its progress. The first show starts the
 * worker with the caller's job, and a timer then polls it every 100 ms, closing the dialog once it
 * has ended. Cancelling only requests a stop, so the outcome is read after joining the worker.
 */
#include "dialogs/trim_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace dialogs {

CTrimChan::CTrimChan(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("trimDialog"));
    setWindowTitle(QStringLiteral("Dialog"));
    setModal(true);

    m_frames = new QLabel(QStringLiteral("frames"), this);
    m_frames->setObjectName(QStringLiteral("framesText"));
    m_frames->setMinimumWidth(180);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CTrimChan::accept);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &CTrimChan::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_frames);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &CTrimChan::tick);
}

CTrimChan::~CTrimChan() {
    // Without the cancel first, the join would wait for the whole remaining copy.
    m_worker.cancel();
    m_worker.join();
}

// Pads to at least four digits: 7 of 120 gives "frames : 0007/0120".
QString CTrimChan::FramesText(int written, int total) {
    return QString::asprintf("frames : %04d/%04d", written, total);
}

void CTrimChan::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown again; the copy must start only once.
    if (m_started) return;
    m_started = true;
    // The flag is set before the thread exists, so the first tick cannot take the copy for done.
    if (!m_worker.start(job)) {
        done(QDialog::Rejected);
        return;
    }
    m_timer->start();
}

void CTrimChan::tick() {
    m_frames->setText(FramesText(m_worker.framesWritten(), m_worker.totalFrames()));
    if (!m_worker.running()) {
        m_timer->stop();
        // Calls the base class directly: the copy has ended, so no press of OK is needed.
        QDialog::accept();
    }
}

void CTrimChan::accept() {
    if (m_worker.running()) return;
    QDialog::accept();
}

void CTrimChan::reject() {
    // Does not wait here, so the dialog closes at once even if a frame is still being written.
    m_worker.cancel();
    m_timer->stop();
    QDialog::reject();
}

playback::TrimOutcome CTrimChan::outcome() {
    m_worker.join();
    return m_worker.outcome();
}

}  // namespace dialogs
