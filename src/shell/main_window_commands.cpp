// The window's commands: one table row each, one action each, reached by its button and by the keys the
// window looks at before any control sees them. An action is enabled only in the modes where its command
// can run (screen::CommandEnabled), so a handler never checks the mode itself.
#include "shell/main_window.h"

#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "screen/key_table.h"

namespace {

using screen::Command;
namespace id = screen::id;

// The table holds plain function pointers, which can't carry a captured number, so the category is
// a template argument: SetAsReference<3> files under category 3. The target cell is read when the
// command runs, not when the table is built.
template <int K>
void SetAsReference(CVistrel2Dlg& w) {
    w.library().SetAsReference(w.library().targetCell(), K);
}

// Works like SetAsReference, but needs no target cell: the category number alone decides what is
// listed.
template <int K>
void ShowReference(CVistrel2Dlg& w) {
    w.library().ShowReferenceCategory(K);
}

// One row ties a command to its button and its action. ConnectCommands() turns each row into a
// QAction, so a new command needs a row here to be reachable by button, key or menu.
struct CommandRow {
    Command command;
    int controlId;  // the button that triggers it; 0 for keys only
    // A plain pointer keeps the table constexpr. Lambdas convert to it only while they capture
    // nothing, which is why the window comes in as an argument.
    void (*handler)(CVistrel2Dlg&);
};

// The exit button sends the window a close request, which becomes the Cancel command like the close box.
constexpr CommandRow kCommands[] = {
    {Command::Exit, id::Exit, [](CVistrel2Dlg& w) { w.CancelCommand(); }},
    {Command::StartExamination, id::Record, [](CVistrel2Dlg& w) { w.StartExamination(); }},
    {Command::SelectId, id::SetId, [](CVistrel2Dlg& w) { w.SelectId(); }},
    {Command::RequestStill, id::StillCap, [](CVistrel2Dlg& w) { w.RequestStill(); }},
    {Command::PlayLastRecording, id::Stop, [](CVistrel2Dlg& w) { w.PlayLastRecording(); }},
    {Command::EndRecordingToStills, id::StopDisp, [](CVistrel2Dlg& w) { w.EndRecordingToStills(); }},
    {Command::ReplayLatestRecording, 0, [](CVistrel2Dlg& w) { w.ReplayLatestRecording(); }},
    {Command::StopPlayerAndShowStills, 0, [](CVistrel2Dlg& w) { w.StopPlayerAndShowStills(); }},
    {Command::DeinterlaceOff, id::Deint, [](CVistrel2Dlg& w) { w.DeinterlaceOff(); }},
    {Command::DeinterlaceOn, id::DeintOn, [](CVistrel2Dlg& w) { w.DeinterlaceOn(); }},
    {Command::ToggleLiveInterlace, 0, [](CVistrel2Dlg& w) { w.ToggleLiveInterlace(); }},
    {Command::TogglePlay, 0, [](CVistrel2Dlg& w) { w.playback().TogglePlay(); }},
    {Command::StepLeft, 0, [](CVistrel2Dlg& w) { w.playback().StepLeft(); }},
    {Command::StepRight, 0, [](CVistrel2Dlg& w) { w.playback().StepRight(); }},
    {Command::StepUp, 0, [](CVistrel2Dlg& w) { w.playback().StepUp(); }},
    {Command::StepDown, 0, [](CVistrel2Dlg& w) { w.playback().StepDown(); }},
    {Command::TrimSave, id::Trim, [](CVistrel2Dlg& w) { w.TrimSave(); }},
    {Command::SaveAs, 0, [](CVistrel2Dlg& w) { w.SaveAs(); }},
    {Command::MenuButton, id::Menu, [](CVistrel2Dlg& w) { w.ShowMenuButtonPopup(); }},
    {Command::PrintAllFour, 0, [](CVistrel2Dlg& w) { w.PrintStills(library::PrintLayout::kAllFour); }},
    {Command::PrintLeftTwo, 0, [](CVistrel2Dlg& w) { w.PrintStills(library::PrintLayout::kLeftTwo); }},
    {Command::PrintTopTwo, 0, [](CVistrel2Dlg& w) { w.PrintStills(library::PrintLayout::kUpperTwo); }},
    {Command::Backup, id::Backup, [](CVistrel2Dlg& w) { w.BackupCommand(); }},
    {Command::Restore, 0, [](CVistrel2Dlg& w) { w.RestoreCommand(); }},
    {Command::ChooseBackupFolder, 0, [](CVistrel2Dlg& w) { w.ChooseBackupFolder(); }},
    {Command::ChooseSaveFolder, 0, [](CVistrel2Dlg& w) { w.ChooseSaveFolder(); }},
    {Command::EditReferenceNames, 0, [](CVistrel2Dlg& w) { w.EditReferenceNames(); }},
    {Command::Help, 0, [](CVistrel2Dlg& w) { w.OpenHelp(); }},
    {Command::About, 0, [](CVistrel2Dlg& w) { w.ShowAbout(); }},
    {Command::SelectCamera1, 0, [](CVistrel2Dlg& w) { w.SelectCamera(0); }},
    {Command::SelectCamera2, 0, [](CVistrel2Dlg& w) { w.SelectCamera(1); }},
    {Command::SelectCamera3, 0, [](CVistrel2Dlg& w) { w.SelectCamera(2); }},
    {Command::SelectCamera4, 0, [](CVistrel2Dlg& w) { w.SelectCamera(3); }},
    {Command::SelectCamera5, 0, [](CVistrel2Dlg& w) { w.SelectCamera(4); }},
    {Command::DeleteCapture, 0, [](CVistrel2Dlg& w) { w.DeleteCapture(); }},
    {Command::CancelDisplay, 0,
     [](CVistrel2Dlg& w) { w.library().CancelDisplay(w.library().targetCell()); }},
    {Command::SearchById, 0,
     [](CVistrel2Dlg& w) { w.library().SearchById(w.library().targetCell()); }},
    {Command::SearchByDate, 0, [](CVistrel2Dlg& w) { w.SearchByDate(); }},
    {Command::DateSearch, id::Date, [](CVistrel2Dlg& w) { w.DateSearch(); }},
    {Command::ChangeId, 0, [](CVistrel2Dlg& w) { w.ChangeId(); }},
    {Command::SetAsReference0, 0, &SetAsReference<0>},
    {Command::SetAsReference1, 0, &SetAsReference<1>},
    {Command::SetAsReference2, 0, &SetAsReference<2>},
    {Command::SetAsReference3, 0, &SetAsReference<3>},
    {Command::SetAsReference4, 0, &SetAsReference<4>},
    {Command::SetAsReference5, 0, &SetAsReference<5>},
    {Command::SetAsReference6, 0, &SetAsReference<6>},
    {Command::SetAsReference7, 0, &SetAsReference<7>},
    {Command::SetAsReference8, 0, &SetAsReference<8>},
    {Command::SetAsReference9, 0, &SetAsReference<9>},
    {Command::ReferenceMenu, id::SetRefer, [](CVistrel2Dlg& w) { w.ShowReferenceMenu(); }},
    {Command::ShowReference0, 0, &ShowReference<0>},
    {Command::ShowReference1, 0, &ShowReference<1>},
    {Command::ShowReference2, 0, &ShowReference<2>},
    {Command::ShowReference3, 0, &ShowReference<3>},
    {Command::ShowReference4, 0, &ShowReference<4>},
    {Command::ShowReference5, 0, &ShowReference<5>},
    {Command::ShowReference6, 0, &ShowReference<6>},
    {Command::ShowReference7, 0, &ShowReference<7>},
    {Command::ShowReference8, 0, &ShowReference<8>},
    {Command::ShowReference9, 0, &ShowReference<9>},
    {Command::AllReferences, 0, [](CVistrel2Dlg& w) { w.library().ShowAllReferences(); }},
    {Command::ArchiveSettings, 0, [](CVistrel2Dlg& w) { w.ShowArchiveSettings(); }},
    {Command::SendToArchiveAgain, 0, [](CVistrel2Dlg& w) { w.SendToArchiveAgain(); }},
};

// The keys the window looks at; every other key is Key::Other.
constexpr std::pair<int, screen::Key> kKeys[] = {
    {Qt::Key_Return, screen::Key::Enter}, {Qt::Key_Enter, screen::Key::Enter},
    {Qt::Key_Space, screen::Key::Space},  {Qt::Key_Left, screen::Key::Left},
    {Qt::Key_Right, screen::Key::Right},  {Qt::Key_Up, screen::Key::Up},
    {Qt::Key_Down, screen::Key::Down},    {Qt::Key_Backspace, screen::Key::Backspace},
    {Qt::Key_Escape, screen::Key::Escape}, {Qt::Key_F1, screen::Key::F1},
    {Qt::Key_F2, screen::Key::F2},        {Qt::Key_F3, screen::Key::F3},
};

// Translates a Qt key code into the window's own key set by a linear search of kKeys. Return and
// the numeric pad's Enter both give Key::Enter; a key that is not listed, such as a digit, gives
// Key::Other.
screen::Key KeyOf(int qtKey) {
    for (const auto& [key, meaning] : kKeys)
        if (key == qtKey) return meaning;
    return screen::Key::Other;
}

}  // namespace

// Builds the actions from kCommands and hooks up the buttons. The controls must already be in
// m_controls, since the buttons are looked up there by ID. It is meant for a single run: another
// would create a second action for every row.
void CVistrel2Dlg::ConnectCommands() {
    for (const CommandRow& row : kCommands) {
        // The window is the parent, so Qt deletes the action along with it.
        auto* action = new QAction(this);
        // The handler pointer is copied into the lambda, so the connection does not depend on the
        // loop variable.
        connect(action, &QAction::triggered, this, [this, handler = row.handler] { handler(*this); });
        // Keys and popup menus find the action through this table, so they run the same handler as
        // the button does.
        m_commands.add(row.command, action);
        // A command without a button still has its action and is reached by key or from a popup
        // menu.
        if (row.controlId == 0) continue;
        // The click triggers the action instead of calling the handler directly, so an action
        // disabled for the current mode holds back its button as well.
        if (auto* button = m_controls.as<QPushButton>(row.controlId))
            connect(button, &QPushButton::clicked, action, &QAction::trigger);
    }
    // A new QAction starts out enabled, so the set is matched to the current mode here, before the
    // first key or click can arrive.
    m_commands.enableFor(displayMode());
}

// Turns key presses into commands before the focused control sees them. Returning true consumes
// the press, while false or the base class lets it travel on. Key releases and other events are
// not looked at.
bool CVistrel2Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    // The watched object need not be a widget; the cast then gives null and the event is passed on
    // below.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window: a keypad or message box open over it handles its own keys.
    if (widget == nullptr || widget->window() != this || QApplication::activeModalWidget() != nullptr) {
        return QWidget::eventFilter(watched, event);
    }
    // Keys passed on reach the focused control as ordinary key presses, which never trigger a default button.
    const Command command =
        screen::CommandForKey(displayMode(), KeyOf(static_cast<QKeyEvent*>(event)->key()));
    // The mode and the key together choose the command: F2 plays the recording just made in Live,
    // but replays the examination's recording in the still screens. Where the pair stands for no
    // command, the focused control gets the key.
    if (command == Command::PassOn) return false;
    m_commands.trigger(command);
    // The press ends here whether or not the action was enabled. Otherwise Space, for one, would
    // also click a focused button.
    return true;
}

// Stores the choice as text in the settings held in memory and redraws both buttons at once.
// Nothing is written to the settings file here.
void CVistrel2Dlg::DeinterlaceOff() {
    m_state.settings.Set(storage::kInterlaceFilter, "0");
    ShowDeinterlaceChoice(false);
}

// The counterpart of DeinterlaceOff(): the same setting slot gets "1", so the last of the two
// commands to run decides.
void CVistrel2Dlg::DeinterlaceOn() {
    m_state.settings.Set(storage::kInterlaceFilter, "1");
    ShowDeinterlaceChoice(true);
}

// Both pictures come from one call with the same flag, so the pair changes together. It only
// draws; the setting has to be stored by the caller.
void CVistrel2Dlg::ShowDeinterlaceChoice(bool on) {
    const auto images = screen::DeinterlaceImages(on);
    shell::SetButtonBitmap(m_controls, id::Deint, images.deint);
    shell::SetButtonBitmap(m_controls, id::DeintOn, images.deintOn);
}

// Space in Live: the live picture is never filtered; the button images follow at the next mode change.
void CVistrel2Dlg::ToggleLiveInterlace() {
    // The stored text is interpreted by InterlaceOn() and then replaced by its opposite: a value
    // read as on becomes "0", any other becomes "1". The pointer from c_str() is used only within
    // this statement, while the string behind it still exists.
    const bool on = screen::InterlaceOn(m_state.settings.Get(storage::kInterlaceFilter).c_str());
    m_state.settings.Set(storage::kInterlaceFilter, on ? "0" : "1");
}
