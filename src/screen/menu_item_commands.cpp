/*
 * Finds the command behind a popup item's number, first in a fixed table and then in the two
 * arrays of reference items. The result depends on the number alone, so an item that appears in
 * several popups runs the same command in each.
 */
#include "screen/menu_item_commands.h"

#include <utility>

#include "screen/cell_menus.h"

namespace screen {

namespace {

// The first match wins, so a number must not appear twice with different commands. The camera rows
// count up from Camera1, the same way LiveMenuItems numbers them.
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
    {menu::ArchiveSettings, Command::ArchiveSettings},
    {menu::SendToArchiveAgain, Command::SendToArchiveAgain},
};

}  // namespace

Command CommandOfMenuItem(int itemId) {
    for (const auto& [id, command] : kMenuCommands)
        if (id == itemId) return command;
    // The reference numbers have gaps, so the category is the position in the array: 32858 stands
    // at index 2 and gives SetAsReference2. Adding k to the first command works only while the ten
    // SetAsReference and the ten ShowReference values stay consecutive and in order in Command.
    for (int k = 0; k < screen::kReferenceCategories; ++k) {
        if (menu::SetAsReference[static_cast<std::size_t>(k)] == itemId)
            return static_cast<Command>(static_cast<int>(Command::SetAsReference0) + k);
        if (menu::ShowReference[static_cast<std::size_t>(k)] == itemId)
            return static_cast<Command>(static_cast<int>(Command::ShowReference0) + k);
    }
    return Command::None;
}

}  // namespace screen
