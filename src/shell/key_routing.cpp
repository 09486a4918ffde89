// The examination keys of the main window, looked at before any control sees them.
#include "shell/main_window.h"

#include <QApplication>
#include <QKeyEvent>

#include <map>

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
    const screen::DisplayMode mode = displayMode();
    const bool live = mode == screen::DisplayMode::Live;
    const bool playback = mode == screen::DisplayMode::Playback;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (live || playback) {
                RequestStill();
                return true;
            }
            return false;
        case Qt::Key_Space:
            if (live) {
                // The live picture is never filtered; the button images follow at the next mode change.
                const bool on = screen::InterlaceOn(m_state.settings.Get(storage::kInterlaceFilter).c_str());
                m_state.settings.Set(storage::kInterlaceFilter, on ? "0" : "1");
            } else if (playback) {
                m_player->TogglePlay();
            }
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (playback) {
                static const std::map<int, playback::ArrowKey> arrows = {
                    {Qt::Key_Left, playback::ArrowKey::Left},
                    {Qt::Key_Right, playback::ArrowKey::Right},
                    {Qt::Key_Up, playback::ArrowKey::Up},
                    {Qt::Key_Down, playback::ArrowKey::Down}};
                m_player->StepKey(arrows.at(key));
            }
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_Escape:
            return true;
        case Qt::Key_F1:
            StartExamination();
            return true;
        case Qt::Key_F2:
            if (live) {
                PlayLastRecording();
            } else if (!playback) {
                ReplayLatestRecording();
            }
            return true;
        case Qt::Key_F3:
            if (live) {
                EndRecordingToStills();
            } else if (playback || mode == screen::DisplayMode::SingleStill) {
                StopPlayerAndShowStills();
            }
            return true;
        default:
            return false;
    }
}

// Enter, the still button and the foot switch: the capture loop takes the still in Live, the player in
// Playback. A request the player cannot serve now is dropped rather than left for a later examination.
void CVistrel2Dlg::RequestStill() {
    if (displayMode() == screen::DisplayMode::Playback) {
        m_player->RequestStill();
    } else {
        m_capture.StillRequest = true;
    }
}
