// The menu button (1057): the general popup outside Live, the live popup with the cameras in Live. The
// chosen item runs its command through the command table once the popup has closed.
#include "shell/main_window.h"

#include <QCursor>
#include <QMenu>

#include "devices/camera_list.h"
#include "screen/menu_tables.h"

namespace {

using screen::Command;
namespace menu = screen::menu;

constexpr std::pair<int, Command> kMenuCommands[] = {
    {menu::DeinterlaceOff, Command::DeinterlaceOff},
    {menu::DeinterlaceOn, Command::DeinterlaceOn},
    {menu::PrintAllFour, Command::PrintAllFour},
    {menu::PrintLeftTwo, Command::PrintLeftTwo},
    {menu::PrintTopTwo, Command::PrintTopTwo},
    {menu::Restore, Command::Restore},
    {menu::Backup, Command::Backup},
    {menu::BackupFolder, Command::ChooseBackupFolder},
    {menu::SaveFolder, Command::ChooseSaveFolder},
    {menu::ReferenceNames, Command::EditReferenceNames},
    {menu::Help, Command::Help},
    {menu::About, Command::About},
    {menu::Camera1, Command::SelectCamera1},
    {menu::Camera1 + 1, Command::SelectCamera2},
    {menu::Camera1 + 2, Command::SelectCamera3},
    {menu::Camera1 + 3, Command::SelectCamera4},
    {menu::Camera1 + 4, Command::SelectCamera5},
};

Command CommandOfItem(int itemId) {
    for (const auto& [id, command] : kMenuCommands)
        if (id == itemId) return command;
    return Command::None;
}

}  // namespace

void CVistrel2Dlg::ShowMenuButtonPopup() {
    const screen::DisplayMode mode = displayMode();
    // The camera list is read afresh each time the live popup opens.
    std::vector<std::string> cameraNames;
    if (mode == screen::DisplayMode::Live) cameraNames = devices::ListCameraNames(m_examination->cameraSource());
    const std::vector<screen::MenuItem> items =
        screen::MenuButtonItems(mode, m_state.settings.Get(storage::kInterlaceFilter), cameraNames,
                                m_state.settings.SettingInt(storage::kCameraNumber));
    if (items.empty()) return;

    QMenu popup(this);
    popup.setObjectName(QStringLiteral("menu%1").arg(mode == screen::DisplayMode::Live ? screen::kLiveMenu
                                                                                        : screen::kGeneralMenu));
    for (const screen::MenuItem& item : items) {
        if (item.separator) {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(QString::fromStdString(item.text));
        action->setObjectName(QStringLiteral("m%1").arg(item.id));
        action->setData(item.id);
        action->setCheckable(item.check != screen::MenuCheck::None);
        action->setChecked(item.checked);
        // An item whose command the window cannot carry out yet is shown, but cannot be chosen.
        const QAction* command = m_commands.action(CommandOfItem(item.id));
        action->setEnabled(command != nullptr && command->isEnabled());
    }
    const QAction* chosen = popup.exec(QCursor::pos());
    if (chosen == nullptr || m_cancelled) return;
    m_commands.trigger(CommandOfItem(chosen->data().toInt()));
}
