// The examination keys of the main window, looked at before any control sees them.
#include "shell/main_window.h"

#include <QApplication>
#include <QKeyEvent>

bool CVistrel2Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window: a keypad or message box open over it handles its own keys.
    if (widget == nullptr || widget->window() != this || QApplication::activeModalWidget() != nullptr) {
        return QWidget::eventFilter(watched, event);
    }
    return RouteKey(static_cast<QKeyEvent*>(event)->key());
}

// Returns true when the key is consumed. Keys passed on reach the focused control as ordinary key presses,
// which never triggers a default button.
bool CVistrel2Dlg::RouteKey(int key) {
    const shell::DisplayMode mode = displayMode();
    const bool live = mode == shell::DisplayMode::Live;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (live || mode == shell::DisplayMode::Playback) {
                m_capture.StillRequest = true;
                return true;
            }
            return false;
        case Qt::Key_Space:
            if (live) {
                // The live picture is never filtered; the button images follow at the next mode change.
                const bool on = shell::InterlaceOn(m_state.settings.Get(storage::kInterlaceFilter).c_str());
                m_state.settings.Set(storage::kInterlaceFilter, on ? "0" : "1");
            }
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_Escape:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return true;
        case Qt::Key_F1:
            StartExamination();
            return true;
        case Qt::Key_F2:
            return true;
        case Qt::Key_F3:
            if (live) {
                EndRecordingToStills();
            } else if (mode == shell::DisplayMode::SingleStill) {
                EnterMode(shell::DisplayMode::FourStills);
                if (m_views) m_views->ShowFourStills(15);
            }
            return true;
        default:
            return false;
    }
}
