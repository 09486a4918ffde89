// The window's commands: one table row each, one action each, reached by its button and by the keys the
// window looks at before any control sees them.
#include "shell/main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "screen/key_table.h"

namespace {

using screen::Command;
namespace id = screen::id;

struct CommandRow {
    Command command;
    int controlId;  // the button that triggers it; 0 for keys only
    void (CVistrel2Dlg::*handler)();
};

// The exit button sends the window a close request, which becomes the Cancel command like the close box.
constexpr CommandRow kCommands[] = {
    {Command::Exit, id::Exit, &CVistrel2Dlg::CancelCommand},
    {Command::StartExamination, id::Record, &CVistrel2Dlg::StartExamination},
    {Command::SelectId, id::SetId, &CVistrel2Dlg::SelectId},
    {Command::RequestStill, id::StillCap, &CVistrel2Dlg::RequestStill},
    {Command::PlayLastRecording, id::Stop, &CVistrel2Dlg::PlayLastRecording},
    {Command::EndRecordingToStills, id::StopDisp, &CVistrel2Dlg::EndRecordingToStills},
    {Command::ReplayLatestRecording, 0, &CVistrel2Dlg::ReplayLatestRecording},
    {Command::StopPlayerAndShowStills, 0, &CVistrel2Dlg::StopPlayerAndShowStills},
    {Command::DeinterlaceOff, id::Deint, &CVistrel2Dlg::DeinterlaceOff},
    {Command::DeinterlaceOn, id::DeintOn, &CVistrel2Dlg::DeinterlaceOn},
    {Command::ToggleLiveInterlace, 0, &CVistrel2Dlg::ToggleLiveInterlace},
    {Command::TogglePlay, 0, &CVistrel2Dlg::TogglePlay},
    {Command::StepLeft, 0, &CVistrel2Dlg::StepLeft},
    {Command::StepRight, 0, &CVistrel2Dlg::StepRight},
    {Command::StepUp, 0, &CVistrel2Dlg::StepUp},
    {Command::StepDown, 0, &CVistrel2Dlg::StepDown},
};

screen::Key KeyOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return screen::Key::Enter;
        case Qt::Key_Space:
            return screen::Key::Space;
        case Qt::Key_Left:
            return screen::Key::Left;
        case Qt::Key_Right:
            return screen::Key::Right;
        case Qt::Key_Up:
            return screen::Key::Up;
        case Qt::Key_Down:
            return screen::Key::Down;
        case Qt::Key_Backspace:
            return screen::Key::Backspace;
        case Qt::Key_Escape:
            return screen::Key::Escape;
        case Qt::Key_F1:
            return screen::Key::F1;
        case Qt::Key_F2:
            return screen::Key::F2;
        case Qt::Key_F3:
            return screen::Key::F3;
        default:
            return screen::Key::Other;
    }
}

}  // namespace

void CVistrel2Dlg::ConnectCommands() {
    for (const CommandRow& row : kCommands) {
        auto* action = new QAction(this);
        connect(action, &QAction::triggered, this, row.handler);
        m_commands.add(row.command, action);
        if (row.controlId == 0) continue;
        if (auto* button = m_controls.as<QPushButton>(row.controlId))
            connect(button, &QPushButton::clicked, action, &QAction::trigger);
    }
}

bool CVistrel2Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window: a keypad or message box open over it handles its own keys.
    if (widget == nullptr || widget->window() != this || QApplication::activeModalWidget() != nullptr) {
        return QWidget::eventFilter(watched, event);
    }
    // Keys passed on reach the focused control as ordinary key presses, which never trigger a default button.
    const Command command =
        screen::CommandForKey(displayMode(), KeyOf(static_cast<QKeyEvent*>(event)->key()));
    if (command == Command::PassOn) return false;
    m_commands.trigger(command);
    return true;
}

void CVistrel2Dlg::DeinterlaceOff() {
    m_state.settings.Set(storage::kInterlaceFilter, "0");
    ShowDeinterlaceChoice(false);
}

void CVistrel2Dlg::DeinterlaceOn() {
    m_state.settings.Set(storage::kInterlaceFilter, "1");
    ShowDeinterlaceChoice(true);
}

void CVistrel2Dlg::ShowDeinterlaceChoice(bool on) {
    const auto images = screen::DeinterlaceImages(on);
    shell::SetButtonBitmap(m_controls, id::Deint, images.deint);
    shell::SetButtonBitmap(m_controls, id::DeintOn, images.deintOn);
}

// Space in Live: the live picture is never filtered; the button images follow at the next mode change.
void CVistrel2Dlg::ToggleLiveInterlace() {
    const bool on = screen::InterlaceOn(m_state.settings.Get(storage::kInterlaceFilter).c_str());
    m_state.settings.Set(storage::kInterlaceFilter, on ? "0" : "1");
}

void CVistrel2Dlg::TogglePlay() {
    if (displayMode() == screen::DisplayMode::Playback) m_player->TogglePlay();
}

void CVistrel2Dlg::StepLeft() {
    m_player->StepKey(playback::ArrowKey::Left);
}

void CVistrel2Dlg::StepRight() {
    m_player->StepKey(playback::ArrowKey::Right);
}

void CVistrel2Dlg::StepUp() {
    m_player->StepKey(playback::ArrowKey::Up);
}

void CVistrel2Dlg::StepDown() {
    m_player->StepKey(playback::ArrowKey::Down);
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
