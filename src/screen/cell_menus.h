// The right-click menus of the library cells and the reference button's menu, as data. Plain C++, no Qt;
// the main window builds its QMenu from these rows.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "screen/menu_tables.h"
#include "screen/mode_table.h"
#include "storage/reference_names.h"

namespace screen {

inline constexpr int kSlotMenu = 155;       // a thumbnail slot: delete only
inline constexpr int kFourStillsMenu = 147;  // a pane or the view in FourStills
inline constexpr int kViewMenu = 156;        // the view in Playback and SingleStill
inline constexpr int kReferenceMenu = 152;   // the reference button's categories

using storage::kReferenceCategories;

namespace menu {
inline constexpr int SaveAs = 32785, CancelDisplay = 32786, SearchByDate = 32787, Delete = 32788;
inline constexpr int SearchById = 32789, ChangeId = 32790, AllReferences = 32886;
inline constexpr int SendToArchiveAgain = 32902;
// "set as reference file" items for categories 0 ... 9, and menu 152's items that show category 0 ... 9.
inline constexpr std::array<int, kReferenceCategories> SetAsReference = {
    32847, 32849, 32858, 32859, 32860, 32861, 32862, 32863, 32864, 32865};
inline constexpr std::array<int, kReferenceCategories> ShowReference = {
    32840, 32845, 32833, 32834, 32835, 32836, 32837, 32838, 32839, 32841};
}  // namespace menu

// Which right-click menu a cell offers, 0 for none: nothing in Live or on an empty cell or on a temporary
// recording; a slot gets the delete menu; a pane only in FourStills (elsewhere the panes are hidden).
int CellMenuFor(DisplayMode mode, int cell, bool cellEmpty, bool temporaryRecording);

// The rows of menu 155, 147 or 156; the submenu "参照ファイルに設定" carries the category names. With an
// archive set, the menus of a pane and of the view end with "send to the archive again".
std::vector<MenuItem> CellMenuItems(int menuId, const std::array<std::string, kReferenceCategories>& names,
                                    bool archiveSet = false);

// Menu 152: the ten categories by name, then "All files".
std::vector<MenuItem> ReferenceMenuItems(const std::array<std::string, kReferenceCategories>& names);

}  // namespace screen
