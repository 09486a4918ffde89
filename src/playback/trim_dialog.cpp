#include "playback/trim_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace playback {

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

    // The worker's reports come queued, in order: the last count is on screen before the end closes this.
    connect(&m_reports, &platform::JobSignals::progress, this, &CTrimChan::showFrames);
    connect(&m_reports, &platform::JobSignals::finished, this, &CTrimChan::copyEnded);
}

CTrimChan::~CTrimChan() {
    m_worker.cancel();
    m_worker.join();
}

QString CTrimChan::FramesText(int written, int total) {
    return QString::asprintf("frames : %04d/%04d", written, total);
}

void CTrimChan::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_started) return;
    m_started = true;
    if (m_worker.start(job)) return;
    // Nothing runs that could report an end: the end is told from here, after this event.
    done(QDialog::Rejected);
    QMetaObject::invokeMethod(this, &CTrimChan::copyEnded, Qt::QueuedConnection);
}

void CTrimChan::showFrames(int written, int total) {
    m_frames->setText(FramesText(written, total));
}

void CTrimChan::copyEnded() {
    if (m_ended) return;
    m_ended = true;
    m_blocker.lower();
    // After a Cancel the dialog is closed already.
    if (isVisible()) QDialog::accept();
    emit ended();
}

void CTrimChan::accept() {
    if (m_worker.running()) return;
    QDialog::accept();
}

void CTrimChan::reject() {
    m_worker.cancel();
    // The worker ends after the frame in hand; until then nothing else may start.
    if (m_started && !m_ended) m_blocker.raise();
    QDialog::reject();
}

TrimOutcome CTrimChan::outcome() {
    m_worker.join();
    return m_worker.outcome();
}

}  // namespace playback
