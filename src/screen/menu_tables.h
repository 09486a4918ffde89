// The menu button's two popups as data: menu 153 outside Live, menu 154 in Live. Plain C++, no Qt; the
// main window builds its QMenu from these rows.
#pragma once

#include <string>
#include <vector>

#include "screen/mode_table.h"

namespace screen {

inline constexpr int kGeneralMenu = 153;
inline constexpr int kLiveMenu = 154;

// Command ids of the popups' items.
namespace menu {
inline constexpr int DeinterlaceOff = 32890, DeinterlaceOn = 32888;
inline constexpr int PrintAllFour = 32807, PrintLeftTwo = 32808, PrintTopTwo = 32811;
inline constexpr int Restore = 32883, Backup = 32825, BackupFolder = 32828, SaveFolder = 32898;
inline constexpr int ReferenceNames = 32867, Help = 32884;
inline constexpr int ArchiveSettings = 32901;
inline constexpr int Camera1 = 32891;  // Camera1 + k selects camera k, k = 0 ... 4
inline constexpr int CameraItems = 5;
inline constexpr int About = 16;  // the about box; last in both popups, since Linux gives no system menu
}  // namespace menu

// Where an item's check mark comes from.
enum class MenuCheck {
    None,
    DeinterlaceOff,  // checked unless the Interlace Filter setting contains "1"
    DeinterlaceOn,   // checked when it does
    Camera,          // checked on the current camera's item
};

// One row of a popup. Texts are in the toolkit's form: '&' marks the next letter as the item's shortcut
// ("&&" is a plain '&').
struct MenuItem {
    int id = 0;  // 0 for a separator
    std::string text;
    bool separator = false;
    MenuCheck check = MenuCheck::None;
    bool checked = false;
    std::vector<MenuItem> submenu;  // a submenu's rows (the item itself then has no command)
};

// A name the user or a driver chose, shown as it is: a '&' in it is doubled for the toolkit.
std::string MenuPlainText(const std::string& name);

// The rows of menu 153 and of menu 154 as the resources hold them (the live menu with its five
// "Camera n" items), nothing checked.
const std::vector<MenuItem>& GeneralMenuItems();
const std::vector<MenuItem>& LiveMenuItems();

// The live menu's camera items from the camera list: item k shows names[k] (a '&' in a device name is
// shown as it is), the items the list cannot fill are removed, and the current camera's item is checked
// (a current camera without an item checks none). Names after the fifth are not offered.
std::vector<MenuItem> FillCameraItems(std::vector<MenuItem> items, const std::vector<std::string>& names,
                                      int currentCamera);

// Checks the deinterlace item that matches the Interlace Filter setting.
void CheckDeinterlaceItem(std::vector<MenuItem>& items, const std::string& interlaceFilter);

// The popup the menu button opens in a mode, filled and checked; empty for a mode that opens none.
// `cameraNames` and `currentCamera` are used in Live only.
std::vector<MenuItem> MenuButtonItems(DisplayMode mode, const std::string& interlaceFilter,
                                      const std::vector<std::string>& cameraNames, int currentCamera);

}  // namespace screen
