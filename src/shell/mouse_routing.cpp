// Mouse input of the main window: the playback slider first, then the library's cell gestures; the right
// button opens a cell's menu.
#include "shell/main_window.h"

#include <QMouseEvent>
#include <QWheelEvent>

// Without a library, which exists only once start-up has created it, and for other buttons, the
// event goes to QWidget. In Playback the slider is offered the press first; the cells get it only
// when MousePress returns false.
void CVistrel2Dlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_library) return QWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    if (displayMode() == screen::DisplayMode::Playback &&
        m_playback->MousePress(pos, m_layout, m_library->targetCell())) {
        return;
    }
    m_library->navigator().mousePress(pos.x(), pos.y(), m_layout);
}

void CVistrel2Dlg::mouseMoveEvent(QMouseEvent* event) {
    if (!m_library) return QWidget::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    // A move event's button() is always NoButton, so a held left button can only be read from
    // buttons().
    if (displayMode() == screen::DisplayMode::Playback && (event->buttons() & Qt::LeftButton) &&
        m_playback->MouseMove(pos, m_layout)) {
        return;
    }
    m_library->navigator().mouseMove(pos.x(), pos.y(), event->buttons(), m_layout);
}

void CVistrel2Dlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && m_library) {
        ShowCellMenu(event->position().toPoint());
        return QWidget::mouseReleaseEvent(event);
    }
    if (event->button() != Qt::LeftButton || !m_library) return QWidget::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    if (displayMode() == screen::DisplayMode::Playback &&
        m_playback->MouseRelease(pos, m_layout, m_library->targetCell())) {
        // The navigator gets no mouseRelease on this path, so a drag it may have begun is ended
        // here instead.
        m_library->navigator().cancelDrag();
        return;
    }
    // The counters and ID are redrawn only when the navigator returns true.
    if (m_library->navigator().mouseRelease(pos.x(), pos.y(), m_layout)) m_library->DrawCountersAndId();
}

void CVistrel2Dlg::wheelEvent(QWheelEvent* event) {
    if (!m_library) return QWidget::wheelEvent(event);
    const QPoint pos = event->position().toPoint();
    if (m_library->navigator().wheel(pos.x(), pos.y(), event->angleDelta().y(), m_layout))
        m_library->DrawCountersAndId();
    // Accepted even when the navigator returned false, so the wheel event does not travel on to a
    // parent widget.
    event->accept();
}
