/*
 * Holds the rows of the menu button's two popups and fits them to the moment they are opened.
 * MenuButtonItems copies the fixed list for the mode, has the camera rows filled in for Live, and
 * then sets the deinterlace marks. The fixed lists are built once and never altered; names and
 * check marks go only into the copy, so nothing carries over from one opening to the next.
 */
#include "screen/menu_tables.h"

namespace screen {

namespace {

MenuItem Item(int id, const char* text, MenuCheck check = MenuCheck::None) {
    return {id, text, false, check, false, {}};
}

MenuItem Separator() {
    return {0, {}, true, MenuCheck::None, false, {}};
}

}  // namespace

// Qt menus read a single & as the mark of a shortcut letter. Doubling it makes "A&B" into "A&&B",
// which shows as typed.
std::string MenuPlainText(const std::string& name) {
    std::string text;
    for (char c : name) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

const std::vector<MenuItem>& GeneralMenuItems() {
    // Built on the first call and shared by reference afterwards, so a caller that wants to set
    // marks must copy it.
    static const std::vector<MenuItem> items = {
        Item(menu::DeinterlaceOff, "Deinterlace OFF", MenuCheck::DeinterlaceOff),
        Item(menu::DeinterlaceOn, "Deinterlace ON", MenuCheck::DeinterlaceOn),
        Separator(),
        Item(menu::PrintAllFour, "印刷:全４(Excel)"),
        Item(menu::PrintLeftTwo, "印刷:左２(Excel)"),
        Item(menu::PrintTopTwo, "印刷:上２(Excel)"),
        Separator(),
        Item(menu::Restore, "Restore"),
        Item(menu::Backup, "Backup"),
        Item(menu::BackupFolder, "BackupFolder設定"),
        Separator(),
        Item(menu::SaveFolder, "保存Folder変更"),
        Separator(),
        Item(menu::ReferenceNames, "参照項目名設定"),
        Separator(),
        Item(menu::ArchiveSettings, "Archive (DICOM)..."),
        Separator(),
        Item(menu::Help, "Help"),
        Separator(),
        Item(menu::About, "バージョン情報 Vistrel(&A)..."),
    };
    return items;
}

const std::vector<MenuItem>& LiveMenuItems() {
    // The camera texts are placeholders that FillCameraItems replaces; the Camera check kind is
    // how it recognises the rows.
    static const std::vector<MenuItem> items = {
        Item(menu::DeinterlaceOff, "Deinterlace OFF", MenuCheck::DeinterlaceOff),
        Item(menu::DeinterlaceOn, "Deinterlace ON", MenuCheck::DeinterlaceOn),
        Separator(),
        Item(menu::Camera1, "Camera 1", MenuCheck::Camera),
        Item(menu::Camera1 + 1, "Camera 2", MenuCheck::Camera),
        Item(menu::Camera1 + 2, "Camera 3", MenuCheck::Camera),
        Item(menu::Camera1 + 3, "Camera 4", MenuCheck::Camera),
        Item(menu::Camera1 + 4, "Camera 5", MenuCheck::Camera),
        Separator(),
        Item(menu::Help, "Help"),
        Separator(),
        Item(menu::About, "バージョン情報 Vistrel(&A)..."),
    };
    return items;
}

// Takes the rows by value, so it can move them out of its own copy without touching the shared
// list.
std::vector<MenuItem> FillCameraItems(std::vector<MenuItem> items, const std::vector<std::string>& names,
                                      int currentCamera) {
    std::vector<MenuItem> filled;
    for (MenuItem& item : items) {
        // The row's distance from Camera1 is its camera index: Camera1 + 2 gives 2 and takes
        // names[2]. Rows of another kind, or outside the camera range, pass through unchanged.
        const int k = item.id - menu::Camera1;
        if (item.check != MenuCheck::Camera || k < 0 || k >= menu::CameraItems) {
            filled.push_back(std::move(item));
            continue;
        }
        // With two names, only the rows for cameras 0 and 1 remain. Names beyond the last camera
        // row are not shown.
        if (k >= static_cast<int>(names.size())) continue;  // no camera to fill it
        item.text = MenuPlainText(names[static_cast<std::size_t>(k)]);
        // An index that matches no remaining row leaves every camera unchecked.
        item.checked = k == currentCamera;
        filled.push_back(std::move(item));
    }
    return filled;
}

void CheckDeinterlaceItem(std::vector<MenuItem>& items, const std::string& interlaceFilter) {
    // A '1' anywhere in the setting counts as on.
    const bool on = interlaceFilter.find('1') != std::string::npos;
    for (MenuItem& item : items) {
        // Both rows are written each time, so the marks are always opposite whatever the rows held
        // before.
        if (item.check == MenuCheck::DeinterlaceOn) item.checked = on;
        if (item.check == MenuCheck::DeinterlaceOff) item.checked = !on;
    }
}

std::vector<MenuItem> MenuButtonItems(DisplayMode mode, const std::string& interlaceFilter,
                                      const std::vector<std::string>& cameraNames, int currentCamera) {
    std::vector<MenuItem> items;
    switch (mode) {
        case DisplayMode::Live:
            items = FillCameraItems(LiveMenuItems(), cameraNames, currentCamera);
            break;
        case DisplayMode::Playback:
        case DisplayMode::FourStills:
        case DisplayMode::SingleStill:
            items = GeneralMenuItems();
            break;
        default:
            // A mode without a popup returns an empty list.
            return {};
    }
    CheckDeinterlaceItem(items, interlaceFilter);
    return items;
}

}  // namespace screen
