// Mouse input of the main window: the playback slider first, then the library's cell gestures.
#include "shell/main_window.h"

#include <QMouseEvent>
#include <QWheelEvent>

void CVistrel2Dlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_navigator) return QWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    if (displayMode() == screen::DisplayMode::Playback) {
        const playback::SliderAction action = m_slider->press(pos, m_layout);
        if (action.targetSlider) m_views->state().targetCell = -2;
        if (action.startPlayerIfIdle && !m_player->running()) m_player->start();
        if (action.markersMoved) DrawPlaybackStrips();
        if (action.consumed) return;
    }
    m_navigator->mousePress(pos.x(), pos.y(), m_layout);
}

void CVistrel2Dlg::mouseMoveEvent(QMouseEvent* event) {
    if (!m_navigator) return QWidget::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    if (displayMode() == screen::DisplayMode::Playback && (event->buttons() & Qt::LeftButton)) {
        const playback::SliderAction action = m_slider->move(pos, m_layout);
        if (action.startPlayerIfIdle && !m_player->running()) m_player->start();
        if (action.markersMoved) DrawPlaybackStrips();
        if (action.consumed) return;
    }
    m_navigator->mouseMove(pos.x(), pos.y(), event->buttons(), m_layout);
}

void CVistrel2Dlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_navigator) return QWidget::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    if (displayMode() == screen::DisplayMode::Playback) {
        const playback::SliderAction action = m_slider->release(pos, m_layout, m_views->state().targetCell);
        if (action.startPlayerIfIdle && !m_player->running()) m_player->start();
        if (action.markersMoved) DrawPlaybackStrips();
        if (action.consumed) {
            m_navigator->cancelDrag();
            return;
        }
    }
    if (m_navigator->mouseRelease(pos.x(), pos.y(), m_layout)) DrawCountersAndId();
}

void CVistrel2Dlg::wheelEvent(QWheelEvent* event) {
    if (!m_navigator) return QWidget::wheelEvent(event);
    const QPoint pos = event->position().toPoint();
    if (m_navigator->wheel(pos.x(), pos.y(), event->angleDelta().y(), m_layout)) DrawCountersAndId();
    event->accept();
}
