// The library commands of the window: the cells' right-click menus, delete (which may have to free the
// clip from the player first), the searches by date with their keypad, and the reference button's menu.
#include "shell/main_window.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include <QCursor>
#include <QGuiApplication>

#include "dialogs/keypad_day_retr.h"
#include "platform/message_box.h"
#include "screen/cell_menus.h"
#include "storage/capture_kinds.h"
#include "storage/capture_names.h"
#include "storage/search_keys.h"
#include "shell/popup_menu.h"

namespace {

std::array<std::string, screen::kReferenceCategories> ReferenceNames(const storage::Settings& settings) {
    std::array<std::string, screen::kReferenceCategories> names;
    for (int k = 0; k < screen::kReferenceCategories; ++k)
        names[static_cast<std::size_t>(k)] = settings.Get(storage::kRef0Text + k);
    return names;
}

// The date keypad preset with a date (0: today); the typed date, or none after Cancel.
std::optional<int> AskDate(QWidget* window, int preset) {
    dialogs::CDayretr keypad(window);
    keypad.EnteredDate = preset;
    keypad.ClientWidth = window->width();
    keypad.ClientHeight = window->height();
    if (keypad.exec() != QDialog::Accepted) return std::nullopt;
    return keypad.EnteredDate;
}

}  // namespace

// Right button released: the cell under the pointer becomes the target, and its menu opens there.
void CVistrel2Dlg::ShowCellMenu(QPoint pos) {
    const screen::DisplayMode mode = displayMode();
    const int cell = screen::HitTest(m_layout, pos.x(), pos.y(), mode);
    int menuId = 0;
    if (cell >= 0) {
        library::LibraryViews& views = m_library->views();
        m_library->targetCell() = cell;
        const bool empty = views.CellIsEmpty(cell);
        const std::string path = empty ? std::string() : views.CellPath(cell);
        menuId = screen::CellMenuFor(mode, cell, path.empty(), storage::IsTemporaryName(path));
    }
    m_playback->state().SliderDrag = 0;
    if (menuId == 0) return;
    const screen::Command chosen =
        shell::ExecPopup(this, screen::CellMenuItems(menuId, ReferenceNames(m_state.settings)),
                         QStringLiteral("menu%1").arg(menuId), mapToGlobal(pos), m_commands);
    if (chosen == screen::Command::None || m_cancelled) return;
    m_commands.trigger(chosen);
}

// The clip being deleted was on view: SingleStill follows with nothing selected, so the view stays blank.
void CVistrel2Dlg::LeavePlaybackBlank() {
    m_library->index().SetSelectedCapture({});
    EnterMode(screen::DisplayMode::SingleStill);
}

void CVistrel2Dlg::DeleteCapture() {
    library::LibraryViews& views = m_library->views();
    const int cell = m_library->targetCell();
    if (views.CellIsEmpty(cell)) return;
    const screen::DisplayMode mode = displayMode();
    std::string path;
    if (screen::IsSlotCell(cell)) {
        path = views.CellPath(cell);
        // A clip is never deleted under the player that reads it.
        const std::string playing = m_playback->playbackFile();
        if (storage::OpensInPlayer(path) && !playing.empty() && playing.find(path) != std::string::npos) {
            m_playback->Stop();
            if (mode == screen::DisplayMode::Playback) LeavePlaybackBlank();
        }
    } else if (screen::IsPaneCell(cell)) {
        path = views.CellPath(cell);
    } else if (cell == screen::kViewCell && mode == screen::DisplayMode::SingleStill) {
        path = views.CellPath(cell);
        m_library->index().SetSelectedCapture({});
    } else if (cell == screen::kViewCell && mode == screen::DisplayMode::Playback) {
        path = m_playback->playbackFile();
        m_playback->Stop();
        LeavePlaybackBlank();
    }
    if (path.empty()) return;
    m_library->DeleteCapture(path);
    DrawPlaybackStrips();
}

// "画像の日付で検索": the day of the target capture, or with Shift held a date typed from that day on.
void CVistrel2Dlg::SearchByDate() {
    library::LibraryViews& views = m_library->views();
    const int cell = m_library->targetCell();
    if (cell == screen::kViewCell && displayMode() == screen::DisplayMode::Playback &&
        m_playback->playbackFile().empty()) {
        platform::ShowMessage(QStringLiteral("nothing?"));
        return;
    }
    if (views.CellIsEmpty(cell)) return;
    std::optional<std::string> dateText = storage::DateTextForSearch(views.CellPath(cell));
    if (!dateText) return;
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
        const std::optional<int> typed = AskDate(this, std::atoi(dateText->c_str()));
        if (!typed || m_cancelled) {
            m_library->DrawCountersAndId();
            return;
        }
        dateText = std::to_string(*typed);
    }
    m_library->SearchDate(*dateText);
}

// The date button: any date typed on the keypad, the last one offered again.
void CVistrel2Dlg::DateSearch() {
    library::SearchState& search = m_library->search();
    const int last = search.lastSearchDate;
    const std::optional<int> typed = AskDate(this, last >= 2001 && last <= 21171230 ? last : 0);
    if (!typed || m_cancelled) return;
    m_library->SearchDate(std::to_string(*typed));
    search.lastSearchDate = *typed;
}

// The reference button: the categories by name and "All files", at the pointer.
void CVistrel2Dlg::ShowReferenceMenu() {
    const screen::Command chosen =
        shell::ExecPopup(this, screen::ReferenceMenuItems(ReferenceNames(m_state.settings)),
                         QStringLiteral("menu%1").arg(screen::kReferenceMenu), QCursor::pos(), m_commands);
    if (chosen == screen::Command::None || m_cancelled) return;
    m_commands.trigger(chosen);
}
