// The library commands of the window: the mouse on the cells, their right-click menus, delete (which may
// have to free the clip from the player first), the change of ID, the searches by date with their keypad,
// and the reference button's menu.
#include "shell/main_window.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include "dialogs/keypad_day_retr.h"
#include "dialogs/keypad_get_id.h"
#include "library/change_id.h"
#include "platform/message_box.h"
#include "playback/restamp_recording.h"
#include "screen/cell_menus.h"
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

QString PathText(const std::string& text) {
    return QFile::decodeName(QByteArray::fromStdString(text));
}

// What the examiner is told after a change of ID, in the words of each outcome; nothing when it went
// through or nothing was done.
QString IdChangeMessage(const library::IdChangeOutcome& outcome) {
    using Result = library::IdChangeOutcome::Result;
    switch (outcome.result) {
        case Result::kChanged:
        case Result::kNotChanged:
            return {};
        case Result::kStillUnreadable:
            return QStringLiteral("file?");
        case Result::kStillNotSaved:
            return PathText("Failed to save the still with the new ID.\n\n" + outcome.newPath +
                            (outcome.replacedInTrash ? "\n\nThe still it was to replace is in the trash." : ""));
        case Result::kNotReplaced:
            return PathText(outcome.newPath + " can't be deleted.\n\nIt was kept, and the ID was not changed.");
        case Result::kVideoIncomplete:
            return PathText("The video with the new ID is incomplete; the original was kept.\n\n" +
                            outcome.oldPath);
        case Result::kVideoNotSaved:
            return PathText("Failed to save the video with the new ID.\n\n" + outcome.newPath +
                            (outcome.replacedInTrash ? "\n\nThe video it was to replace is in the trash." : ""));
        case Result::kOldVideoKept:
            return PathText(outcome.oldPath + " can't be deleted.\n\nIt was kept beside the video with the new ID.");
    }
    return {};
}

}  // namespace

void CVistrel2Dlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_library) return QWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    if (displayMode() == screen::DisplayMode::Playback &&
        m_playback->MousePress(pos, m_layout, m_library->targetCell())) {
        return;
    }
    m_library->navigator().mousePress(pos.x(), pos.y(), m_layout);
}

void CVistrel2Dlg::mouseMoveEvent(QMouseEvent* event) {
    if (!m_library) return QWidget::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    if (displayMode() == screen::DisplayMode::Playback && (event->buttons() & Qt::LeftButton) &&
        m_playback->MouseMove(pos, m_layout)) {
        return;
    }
    m_library->navigator().mouseMove(pos.x(), pos.y(), event->buttons(), m_layout);
}

void CVistrel2Dlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && m_library) {
        ShowCellMenu(event->position().toPoint());
        return QWidget::mouseReleaseEvent(event);
    }
    if (event->button() != Qt::LeftButton || !m_library) return QWidget::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    if (displayMode() == screen::DisplayMode::Playback &&
        m_playback->MouseRelease(pos, m_layout, m_library->targetCell())) {
        m_library->navigator().cancelDrag();
        return;
    }
    if (m_library->navigator().mouseRelease(pos.x(), pos.y(), m_layout)) m_library->DrawCountersAndId();
}

void CVistrel2Dlg::wheelEvent(QWheelEvent* event) {
    if (!m_library) return QWidget::wheelEvent(event);
    const QPoint pos = event->position().toPoint();
    if (m_library->navigator().wheel(pos.x(), pos.y(), event->angleDelta().y(), m_layout))
        m_library->DrawCountersAndId();
    event->accept();
}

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
        shell::ExecPopup(this,
                         screen::CellMenuItems(menuId, ReferenceNames(m_state.settings), m_archive.get() != nullptr),
                         QStringLiteral("menu%1").arg(menuId), mapToGlobal(pos), m_commands);
    if (chosen == screen::Command::None || m_cancelled) return;
    m_commands.trigger(chosen);
}

void CVistrel2Dlg::DeleteCapture() {
    const library::DeleteRoute route = m_library->RouteDelete(m_library->targetCell());
    if (route.releaseClip) m_playback->Stop();
    // The clip being deleted was on view: SingleStill follows with nothing selected, so the view stays blank.
    if (route.leavePlayback) EnterMode(screen::DisplayMode::SingleStill);
    if (m_library->DeleteRouted(route)) DrawPlaybackStrips();
}

// "画像IDの変更": the examiner types the new ID; the library writes the capture again under it.
void CVistrel2Dlg::ChangeId() {
    const int cell = m_library->targetCell();
    const library::IdChangeSubject subject = library::IdChangeSubjectOf(*m_library, cell);
    if (subject.kind == library::IdChangeSubject::Kind::kMissing) platform::ShowMessage(QStringLiteral("?"));
    if (subject.kind != library::IdChangeSubject::Kind::kReady) return;

    dialogs::CGetID keypad(this);
    keypad.OldId = subject.name.oldId;
    keypad.NewId = subject.presetNewId;
    if (keypad.exec() != QDialog::Accepted || m_cancelled) return;

    library::IdChangeHooks hooks;
    hooks.confirmOverwrite = [] {
        return platform::ShowMessage(QStringLiteral("overwrite OK?"), {}, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    hooks.releaseClip = [this] { m_playback->Stop(); };
    hooks.restampRecording = [this](const std::string& source, const std::string& target, int id,
                                    std::function<void(bool)> done) {
        playback::RestampRecording(this, source, target, id, std::move(done));
    };
    hooks.window = this;
    hooks.copyCheckStarted = m_copyCheckStarted;
    // A recording's change ends later, from the event loop; its parts belong to this window.
    library::ChangeCaptureId(*m_library, cell, subject, keypad.NewId, hooks,
                             [this](const library::IdChangeOutcome& outcome) { FollowIdChange(outcome); });
}

void CVistrel2Dlg::FollowIdChange(const library::IdChangeOutcome& outcome) {
    if (const QString message = IdChangeMessage(outcome); !message.isEmpty()) platform::ShowMessage(message);
    if (outcome.recordingMoved) {
        // The player takes the new clip at frame 0 with the markers at both ends.
        const bool playing = displayMode() == screen::DisplayMode::Playback;
        if (playing || m_playback->playbackFile() == outcome.oldPath) {
            m_playback->Load(outcome.newPath, playing);
            m_playback->ResetSlider(m_layout.sliderWidth);
            DrawPlaybackStrips();
        }
        m_library->MarkListChanged();
    }
    emit idChangeEnded();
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
