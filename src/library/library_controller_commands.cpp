// The library's commands from a cell's right-click menu and the reference menu: delete, cancel a pane,
// the searches by ID and by date, and the reference categories.
#include "library/library_controller.h"

#include <array>

#include <QString>

#include "platform/message_box.h"
#include "platform/qt_desktop.h"
#include "screen/layout.h"
#include "storage/capture_kinds.h"
#include "storage/capture_names.h"
#include "storage/copy_replacing.h"
#include "storage/reference_names.h"
#include "storage/search_keys.h"
#include "storage/shutdown_cleanup.h"

namespace library {

namespace {

const char kTemporaryNotice[] = "一時ファイルです。\nプログラムを終了すると、自動的に削除されます。";

}  // namespace

// Works out the route and changes nothing. An empty cell, or a cell and mode that match no branch,
// yields the default route. DeleteRouted does not read releaseClip, so the caller has to let go of
// the clip before passing the route on.
DeleteRoute LibraryController::RouteDelete(int cell) const {
    DeleteRoute route;
    if (m_views->CellIsEmpty(cell)) return route;
    const screen::DisplayMode mode = m_hooks.mode();
    if (screen::IsSlotCell(cell)) {
        route.path = m_views->CellPath(cell);
        // A clip is never deleted under the player that reads it.
        const std::string playing = m_hooks.playbackFile();
        if (storage::OpensInPlayer(route.path) && !playing.empty() && playing.find(route.path) != std::string::npos) {
            route.releaseClip = true;
            // The player may hold the clip while another mode is on screen; then it is released,
            // but there is no Playback to leave.
            route.leavePlayback = mode == screen::DisplayMode::Playback;
        }
    } else if (screen::IsPaneCell(cell)) {
        route.path = m_views->CellPath(cell);
    } else if (cell == screen::kViewCell && mode == screen::DisplayMode::SingleStill) {
        route.path = m_views->CellPath(cell);
        route.clearView = true;
    } else if (cell == screen::kViewCell && mode == screen::DisplayMode::Playback) {
        route.path = m_hooks.playbackFile();
        route.releaseClip = true;
        route.leavePlayback = true;
    }
    return route;
}

bool LibraryController::DeleteRouted(const DeleteRoute& route) {
    // Done before the path test, so a route that leaves the view without a file to delete still
    // drops the selection, although the result is then false.
    if (route.clearView || route.leavePlayback) m_index->SetSelectedCapture({});
    if (route.path.empty()) return false;
    DeleteCapture(route.path);
    // True says the path was handed to DeleteCapture, not that the file is gone: that method
    // returns nothing and may stop at the temporary notice.
    return true;
}

void LibraryController::ShowStillAlone(const std::string& relativePath) {
    m_index->SetSelectedCapture(relativePath);
    m_views->ShowSingleStill(relativePath);
}

void LibraryController::DiscardTemporaryRecordings() {
    platform::QtDesktop desktop;
    storage::DiscardTemporaryRecordings(*m_index, desktop);
}

void LibraryController::DeleteCapture(const std::string& fullPath) {
    if (fullPath.empty()) return;
    // Refused before the trash, the index and the audit log are touched, so a temporary capture
    // stays listed.
    if (storage::IsTemporaryName(fullPath)) {
        platform::ShowMessage(QString::fromUtf8(kTemporaryNotice));
        return;
    }
    // The line says what became of the file: in the trash, still in its place, or already gone.
    std::string_view outcome = storage::audit::kDeleteMissing;
    if (storage::CaptureExists(fullPath)) {
        platform::QtDesktop desktop;
        outcome = storage::RecycleCapture(fullPath, desktop) ? storage::audit::kDelete
                                                             : storage::audit::kDeleteFailed;
    }
    RemoveCaptureLine(fullPath);
    // Copied before DropFromLists changes the lists: the FourStills case below compares it with
    // the later snapshot to find the panes to redraw.
    const std::array<std::string, 5> panesBefore = m_index->Snapshot().fourStillList;
    const bool listed = m_index->DropFromLists(fullPath, m_currentId);
    const storage::QueryResult lists = m_index->Snapshot();
    // The view shows nothing afterwards; a capture it named must not come back with the next redraw.
    if (storage::ListEntryNames(fullPath, lists.selectedCapture)) m_index->SetSelectedCapture({});
    Audit(outcome, fullPath, {});
    if (!listed) platform::ShowMessage(QStringLiteral("DelfnCurPics error"));

    m_views->DrawThumbnailList(lists.listTop);
    switch (m_hooks.mode()) {
        case screen::DisplayMode::FourStills: {
            // Only the panes that showed the capture change; the others keep their pictures.
            int emptied = 0;
            for (int i = 0; i < 4; ++i) {
                const std::size_t k = static_cast<std::size_t>(i);
                // One bit per pane: if entries 0 and 2 differ, emptied is 1 | 4 = 5 and two panes
                // are redrawn. Entry 4 is not a pane and is not compared.
                if (panesBefore[k] != lists.fourStillList[k]) emptied |= 1 << i;
            }
            if (emptied != 0) m_views->ShowFourStills(emptied);
            break;
        }
        case screen::DisplayMode::SingleStill:
            m_views->ShowSingleStill({});
            break;
        default:
            break;
    }
    DrawCountersAndId();
}

void LibraryController::CancelDisplay(int cell) {
    if (!screen::IsPaneCell(cell)) return;
    // Cell 10 is entry 0 and cell 12 is entry 2. Only the list entry is emptied; the capture's
    // file and index line stay.
    m_index->SetFourStill(cell - screen::kFirstPaneCell, {});
    m_views->ShowFourStills(screen::kAllPanes);
}

void LibraryController::SearchById(int cell) {
    if (m_views->CellIsEmpty(cell)) return;
    const std::string path = m_views->CellPath(cell);
    if (!storage::CaptureExists(path)) return;
    const std::optional<int> id = storage::IdForSearch(path);
    if (!id) return;
    // Reached only when every test has passed, so a refused search leaves the current ID, list and
    // scroll position as they were.
    m_currentId = *id;
    m_index->QueryId(*id, false);
    // The old top belongs to the previous result. The index and the drawing are told separately,
    // so both need the same 0.
    m_index->SetListTop(0);
    m_views->DrawThumbnailList(0);
    DrawCountersAndId();
}

void LibraryController::SearchDate(const std::string& dateText) {
    // The match count is stored before DrawCountersAndId runs; m_currentId is left as it was,
    // unlike in SearchById.
    m_search.dateMatchCount = m_index->DateQuery(dateText).dateMatchCount;
    m_index->SetListTop(0);
    m_views->DrawThumbnailList(0);
    DrawCountersAndId();
}

bool LibraryController::SetAsReference(int cell, int k) {
    if (m_views->CellIsEmpty(cell)) return false;
    const std::string path = m_views->CellPath(cell);
    if (!storage::CaptureExists(path)) return false;
    const std::optional<std::string> reference = storage::ReferencePath(path, k);
    if (!reference) return false;
    // Only a complete copy is filed: a failed one is told and leaves the old reference, if any, as it was.
    if (!storage::CopyFileReplacing(path, *reference)) {
        platform::ShowMessage(QString::fromStdString("Failed to save the reference copy.\n" + *reference));
        return false;
    }
    // A failed index write is told by AppendToIndex itself; its result is not used here, so the
    // copy is audited and the method returns true all the same.
    AppendToIndex(*reference);
    Audit(storage::audit::kReference, path, *reference);
    return true;
}

void LibraryController::ShowReferenceCategory(int k) {
    const int id = storage::ReferenceId(k);
    m_currentId = id;
    m_index->QueryId(id, false);
    m_index->SetListTop(0);
    m_views->DrawThumbnailList(0);
    DrawCountersAndId();
}

void LibraryController::ShowAllReferences() {
    // This query takes no ID, and m_currentId keeps its earlier value.
    m_index->ReferenceQuery();
    m_index->SetListTop(0);
    m_views->DrawThumbnailList(0);
    DrawCountersAndId();
}

void LibraryController::Refiled(const std::string& oldFullPath, const std::string& newFullPath) {
    if (m_hooks.refiled) m_hooks.refiled(oldFullPath, newFullPath);
}

bool LibraryController::AppendToIndex(const std::string& fullPath) {
    const bool saved = m_index->AppendToIndex(fullPath);
    if (!saved) ReportDataFileFailure();
    return saved;
}

void LibraryController::RemoveCaptureLine(const std::string& fullPath) {
    m_index->RemoveCaptureLine(fullPath);
    if (!m_index->DataFileSaved()) ReportDataFileFailure();
}

// Writes one line with the capture before and after the action, an empty path giving an empty
// side, and a second line if the archive still keeps the capture. A failed write does not stop the
// command that asked for it.
void LibraryController::Audit(std::string_view action, const std::string& oldFullPath,
                              const std::string& newFullPath) {
    const storage::AuditedCapture before =
        oldFullPath.empty() ? storage::AuditedCapture{} : storage::AuditedCaptureOf(oldFullPath);
    const storage::AuditedCapture after =
        newFullPath.empty() ? storage::AuditedCapture{} : storage::AuditedCaptureOf(newFullPath);
    bool written = m_audit->Append(action, before.relativePath, after.relativePath, before.id, after.id);
    // The archive cannot be changed from here: the log says what it keeps of a capture that left this ID.
    const bool leaves =
        action == storage::audit::kDelete || action == storage::audit::kDeleteMissing || action == storage::audit::kChangeId;
    if (leaves && m_hooks.archiveKeeps && !oldFullPath.empty()) {
        if (const std::string kept = m_hooks.archiveKeeps(oldFullPath); !kept.empty()) {
            // Append stands left of && so that this line is tried even when the first one failed;
            // written stays true only if both succeed.
            written = m_audit->Append(storage::audit::kArchiveKeeps, before.relativePath, {}, before.id, {}, kept) &&
                      written;
        }
    }
    if (written || m_auditFailureTold) return;
    // The failure is told once and then remembered, so that a log that stays unwritable does not
    // bring up a message for every command.
    m_auditFailureTold = true;
    platform::ShowMessage(QString::fromStdString(m_audit->Path() + " can't be written."));
}

}  // namespace library
