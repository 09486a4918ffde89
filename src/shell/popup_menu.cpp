#include "shell/popup_menu.h"

#include <utility>

#include <QMenu>

#include "screen/cell_menus.h"

namespace shell {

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
    {menu::Delete, Command::DeleteCapture},
    {menu::CancelDisplay, Command::CancelDisplay},
    {menu::SearchById, Command::SearchById},
    {menu::SearchByDate, Command::SearchByDate},
    {menu::ChangeId, Command::ChangeId},
    {menu::SaveAs, Command::SaveAs},
    {menu::AllReferences, Command::AllReferences},
};

void AddItems(QMenu& popup, const std::vector<screen::MenuItem>& items, const CommandTable& commands) {
    int position = 0;
    for (const screen::MenuItem& item : items) {
        const int at = position++;
        if (item.separator) {
            popup.addSeparator();
            continue;
        }
        const QString text = QString::fromStdString(item.text);
        if (!item.submenu.empty()) {
            QMenu* sub = popup.addMenu(text);
            sub->setObjectName(QStringLiteral("sub%1").arg(at));
            AddItems(*sub, item.submenu, commands);
            continue;
        }
        QAction* action = popup.addAction(text);
        action->setObjectName(QStringLiteral("m%1").arg(item.id));
        action->setData(item.id);
        action->setCheckable(item.check != screen::MenuCheck::None || item.checked);
        action->setChecked(item.checked);
        const QAction* command = commands.action(CommandOfMenuItem(item.id));
        action->setEnabled(command != nullptr && command->isEnabled());
    }
}

}  // namespace

Command CommandOfMenuItem(int itemId) {
    for (const auto& [id, command] : kMenuCommands)
        if (id == itemId) return command;
    for (int k = 0; k < screen::kReferenceCategories; ++k) {
        if (menu::SetAsReference[static_cast<std::size_t>(k)] == itemId)
            return static_cast<Command>(static_cast<int>(Command::SetAsReference0) + k);
        if (menu::ShowReference[static_cast<std::size_t>(k)] == itemId)
            return static_cast<Command>(static_cast<int>(Command::ShowReference0) + k);
    }
    return Command::None;
}

Command ExecPopup(QWidget* parent, const std::vector<screen::MenuItem>& items, const QString& objectName,
                  QPoint at, const CommandTable& commands) {
    if (items.empty()) return Command::None;
    QMenu popup(parent);
    popup.setObjectName(objectName);
    AddItems(popup, items, commands);
    const QAction* chosen = popup.exec(at);
    return chosen == nullptr ? Command::None : CommandOfMenuItem(chosen->data().toInt());
}

}  // namespace shell
