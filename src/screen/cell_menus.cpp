/*
 * Chooses the right-click menu for a cell and builds menu rows as plain data. The number
 * CellMenuFor returns is what CellMenuItems takes, and its 0 yields an empty list there. The
 * functions keep no state; category names and the archive switch come in with each call.
 */
#include "screen/cell_menus.h"

#include "screen/layout.h"

namespace screen {

namespace {

MenuItem Item(int id, std::string text) {
    return {id, std::move(text), false, MenuCheck::None, false, {}};
}

}  // namespace

int CellMenuFor(DisplayMode mode, int cell, bool cellEmpty, bool temporaryRecording) {
    // These refusals come before the slot test, so they hold for slots as well. HitTest gives -1
    // in Live, which ends here as no menu.
    if (cell < 0 || cell > kViewCell || cellEmpty || temporaryRecording) return 0;
    if (IsSlotCell(cell)) return kSlotMenu;
    switch (mode) {
        case DisplayMode::FourStills:
            // Slots are dealt with above, so this covers cells 10 to 14: the four panes and the
            // view.
            return kFourStillsMenu;
        case DisplayMode::Playback:
        case DisplayMode::SingleStill:
            return cell == kViewCell ? kViewMenu : 0;
        default:
            return 0;
    }
}

std::vector<MenuItem> CellMenuItems(int menuId, const std::array<std::string, kReferenceCategories>& names,
                                    bool archiveSet) {
    if (menuId == kSlotMenu) return {Item(menu::Delete, "削除、ゴミ箱へ(&D)")};
    if (menuId != kFourStillsMenu && menuId != kViewMenu) return {};
    // The parent row carries no item number of its own; the numbers that lead to a command sit on
    // its submenu rows.
    MenuItem references = Item(0, "参照ファイルに設定");
    for (int k = 0; k < kReferenceCategories; ++k) {
        references.submenu.push_back(
            Item(menu::SetAsReference[static_cast<std::size_t>(k)], MenuPlainText(names[static_cast<std::size_t>(k)])));
    }
    // The resource marks the first category; the mark has no meaning but the menus have always shown it.
    references.submenu.front().checked = true;
    std::vector<MenuItem> items = {
        Item(menu::Delete, "削除、ゴミ箱へ(&D)"),  Item(menu::SearchById, "画像のIDで検索"),
        Item(menu::SearchByDate, "画像の日付で検索"), Item(menu::ChangeId, "画像IDの変更"),
        Item(menu::SaveAs, "別名で保存"),           std::move(references),
    };
    if (menuId == kFourStillsMenu) items.push_back(Item(menu::CancelDisplay, "画像表示の取り消し"));
    // The two optional rows are appended in this order, so the archive row is last in both menus.
    if (archiveSet) items.push_back(Item(menu::SendToArchiveAgain, "send to the archive again"));
    return items;
}

std::vector<MenuItem> ReferenceMenuItems(const std::array<std::string, kReferenceCategories>& names) {
    std::vector<MenuItem> items;
    for (int k = 0; k < kReferenceCategories; ++k)
        items.push_back(Item(menu::ShowReference[static_cast<std::size_t>(k)], MenuPlainText(names[static_cast<std::size_t>(k)])));
    items.push_back({0, {}, true, MenuCheck::None, false, {}});
    items.push_back(Item(menu::AllReferences, "All files"));
    return items;
}

}  // namespace screen
