// The menu button: the general popup outside Live, the live popup with the cameras in Live. The
// chosen item runs its command through the command table once the popup has closed.
#include "shell/main_window.h"

#include <QCursor>

#include "devices/camera_list.h"
#include "screen/menu_tables.h"
#include "shell/popup_menu.h"

void CVistrel2Dlg::ShowMenuButtonPopup() {
    const screen::DisplayMode mode = displayMode();
    // The camera list is read afresh each time the live popup opens.
    std::vector<std::string> cameraNames;
    if (mode == screen::DisplayMode::Live) cameraNames = devices::ListCameraNames(m_examination->cameraSource());
    const std::vector<screen::MenuItem> items =
        screen::MenuButtonItems(mode, m_state.settings.Get(storage::kInterlaceFilter), cameraNames,
                                m_state.settings.SettingInt(storage::kCameraNumber));
    if (items.empty()) return;

    const QString name = QStringLiteral("menu%1").arg(mode == screen::DisplayMode::Live ? screen::kLiveMenu
                                                                                          : screen::kGeneralMenu);
    const screen::Command chosen = shell::ExecPopup(this, items, name, QCursor::pos(), m_commands);
    if (chosen == screen::Command::None || m_cancelled) return;
    m_commands.trigger(chosen);
}
