/*
 * Shows the percentage of a running export in a small modal dialog and keeps input blocked when
 * that dialog is closed early. Percentages are drawn until closeEvent marks the window closed;
 * from then on the blocker stands in for it. jobEnded ends either state, so it must follow the
 * last percentage.
 */
#include "playback/export_progress.h"

#include <algorithm>

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

namespace playback {

CExportProgress::CExportProgress(QWidget* owner)
    : QDialog(owner,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_blocker(this) {
    setObjectName(QStringLiteral("exportProgress"));
    setWindowTitle(QStringLiteral("MP4 save"));
    setWindowModality(Qt::ApplicationModal);
    setCursor(Qt::WaitCursor);
    setFixedSize(380, 90);

    m_text = new QLabel(QStringLiteral("MP4 save... 0%"), this);
    m_text->setObjectName(QStringLiteral("progressText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setGeometry(10, 14, 360, 18);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setGeometry(10, 44, 360, 22);

    if (owner != nullptr) {
        // An owner at (100, 100) of 800 x 600 has its centre at (499, 399), which puts this 380 x
        // 90 window at (309, 354).
        const QRect area = owner->window()->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void CExportProgress::showPercent(int percent) {
    if (m_closed || !isVisible()) return;
    percent = std::clamp(percent, 0, 100);
    if (percent == m_shown) return;
    m_shown = percent;
    m_text->setText(QString::asprintf("MP4 save... %d%%", percent));
    m_bar->setValue(percent);
    repaint();
    emit percentShown(percent);
}

void CExportProgress::jobEnded() {
    // Set first, so a close event from here on no longer raises the blocker.
    m_ended = true;
    m_blocker.lower();
    if (isVisible()) done(QDialog::Accepted);
}

// QDialog sends Escape here; the title bar's close button still works because closeEvent accepts
// without calling this.
void CExportProgress::reject() {}

void CExportProgress::closeEvent(QCloseEvent* event) {
    m_closed = true;
    event->accept();
    // Closed while the export goes on: the program stays without input until the end, with nothing shown.
    if (!m_ended) m_blocker.raise();
}

}  // namespace playback
