// "画像IDの変更": a capture filed under the wrong patient is written again under the right ID, with the new
// ID burnt into its picture. A still keeps its old file; a recording is moved, and its old file goes to the
// trash only once the new one has been checked complete. A capture the new one replaces (after
// "overwrite OK?") goes to the trash as well: the new file is a re-encoding, so the trash is the only way
// back to the original's quality. What the trash refuses stays where it is, and the examiner is told.
#include "shell/main_window.h"

#include <filesystem>
#include <system_error>

#include <QFile>

#include <opencv2/videoio.hpp>

#include "capture/restamp_still.h"
#include "dialogs/keypad_get_id.h"
#include "platform/message_box.h"
#include "platform/trash.h"
#include "playback/restamp_recording.h"
#include "storage/audit_log.h"
#include "storage/capture_kinds.h"
#include "storage/capture_names.h"
#include "storage/id_change_name.h"
#include "storage/partial_name.h"

namespace {

QString PathText(const std::string& text) {
    return QFile::decodeName(QByteArray::fromStdString(text));
}

bool AskOverwrite() {
    return platform::ShowMessage(QStringLiteral("overwrite OK?"), {}, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

int FrameCountOf(const std::string& path) {
    cv::VideoCapture clip(path, cv::CAP_FFMPEG);
    if (!clip.isOpened()) return -1;
    return static_cast<int>(clip.get(cv::CAP_PROP_FRAME_COUNT));
}

// The text when the capture of the new name cannot go to the trash: it stays, and nothing is changed.
QString NotReplacedText(const std::string& path) {
    return PathText(path + " can't be deleted.\n\nIt was kept, and the ID was not changed.");
}

// Does `rel` (a list entry) name the capture at `fullPath`?
bool Names(const std::string& fullPath, const std::string& rel) {
    return !rel.empty() && storage::RelativePathOf(fullPath).find(rel) != std::string::npos;
}

}  // namespace

void CVistrel2Dlg::ChangeId() {
    library::LibraryViews& views = m_library->views();
    const int cell = m_library->targetCell();
    if (cell < screen::kFirstPaneCell || cell > screen::kViewCell || views.CellIsEmpty(cell)) return;
    const std::string oldPath = views.CellPath(cell);
    if (!storage::CaptureExists(oldPath)) {
        platform::ShowMessage(QStringLiteral("?"));
        return;
    }
    const std::optional<storage::IdChangeName> name = storage::SplitForIdChange(oldPath);
    if (!name) return;

    library::SearchState& search = m_library->search();
    dialogs::CGetID keypad(this);
    keypad.OldId = name->oldId;
    keypad.NewId = search.lastNewId != 0 ? search.lastNewId : name->oldId;
    if (keypad.exec() != QDialog::Accepted || m_cancelled) return;
    const int newId = keypad.NewId;
    search.lastNewId = newId;
    const std::string newPath = storage::NewIdPath(*name, newId);
    if (storage::OpensInPlayer(newPath)) {
        ChangeRecordingId(oldPath, newPath, newId);
    } else {
        ChangeStillId(cell, oldPath, newPath, newId);
    }
}

void CVistrel2Dlg::ChangeStillId(int cell, const std::string& oldPath, const std::string& newPath, int newId) {
    const bool replacing = storage::CaptureExists(newPath);
    if (replacing && !AskOverwrite()) return;
    // The still of the new name (the original itself when the ID stays) makes room only once the new one
    // is complete, so a failed copy never costs it.
    bool replaced = false;
    const capture::MakeRoom makeRoom = [&] {
        if (!replacing || !storage::CaptureExists(newPath)) return true;
        if (!platform::MoveFileToTrash(newPath)) return false;
        replaced = true;
        m_library->Audit(storage::audit::kReplace, newPath, {});
        return true;
    };
    switch (capture::RestampStill(oldPath, newPath, newId, makeRoom)) {
        case capture::RestampStillOutcome::kUnreadable:
            platform::ShowMessage(QStringLiteral("file?"));
            return;
        case capture::RestampStillOutcome::kWriteFailed:
            platform::ShowMessage(
                PathText("Failed to save the still with the new ID.\n\n" + newPath +
                         (replaced ? "\n\nThe still it was to replace is in the trash." : "")));
            return;
        case capture::RestampStillOutcome::kRoomRefused:
            platform::ShowMessage(NotReplacedText(newPath));
            return;
        case capture::RestampStillOutcome::kWritten:
            break;
    }
    m_library->AppendToIndex(newPath);
    m_library->Audit(storage::audit::kChangeId, oldPath, newPath);

    const std::string newRel = storage::RelativePathOf(newPath);
    storage::FileIndex& index = m_library->index();
    switch (displayMode()) {
        case screen::DisplayMode::FourStills:
            index.SetFourStill(cell - screen::kFirstPaneCell, newRel);
            m_library->views().ShowFourStills(screen::kAllPanes);
            break;
        case screen::DisplayMode::SingleStill: {
            index.SetSelectedCapture(newRel);
            m_library->views().ShowSingleStill(newRel);
            const storage::QueryResult lists = index.Snapshot();
            for (int i = 0; i < 4; ++i) {
                const std::string& pane = lists.fourStillList[static_cast<std::size_t>(i)];
                if (!pane.empty() && oldPath.find(pane) != std::string::npos) index.SetFourStill(i, newRel);
            }
            break;
        }
        default:
            break;
    }
}

// The new clip is made under a name of its own beside the target, checked against the old one, and only then
// takes the target's name (a clip the examiner agreed to overwrite goes to the trash first) and the old clip
// goes to the trash.
void CVistrel2Dlg::ChangeRecordingId(const std::string& oldPath, const std::string& newPath, int newId) {
    if (newPath == oldPath) return;  // the clip is filed under that ID already
    const bool replacing = storage::CaptureExists(newPath);
    if (replacing && !AskOverwrite()) return;
    m_playback->Stop();

    const std::string staged = storage::PartialPathFor(newPath, ".restamped.asf");
    std::error_code error;
    std::filesystem::remove(staged, error);  // a leftover of an earlier run that never finished
    if (!playback::RestampRecording(this, oldPath, staged, newId)) return;
    const int frames = FrameCountOf(staged);
    if (frames <= 0 || frames != FrameCountOf(oldPath)) {
        std::filesystem::remove(staged, error);
        platform::ShowMessage(PathText("The video with the new ID is incomplete; the original was kept.\n\n" +
                                       oldPath));
        return;
    }
    bool replaced = false;
    if (replacing && storage::CaptureExists(newPath)) {
        if (!platform::MoveFileToTrash(newPath)) {
            std::filesystem::remove(staged, error);
            platform::ShowMessage(NotReplacedText(newPath));
            return;
        }
        replaced = true;
        m_library->Audit(storage::audit::kReplace, newPath, {});
    }
    std::filesystem::rename(staged, newPath, error);
    if (error) {
        std::filesystem::remove(staged, error);
        platform::ShowMessage(PathText("Failed to save the video with the new ID.\n\n" + newPath +
                                       (replaced ? "\n\nThe video it was to replace is in the trash." : "")));
        return;
    }

    m_library->AppendToIndex(newPath);
    m_library->Audit(storage::audit::kChangeId, oldPath, newPath);
    storage::FileIndex& index = m_library->index();
    const bool oldOnDisk = storage::CaptureExists(oldPath);
    const bool oldTrashed = oldOnDisk && platform::MoveFileToTrash(oldPath);
    if (oldTrashed || !oldOnDisk) {
        m_library->RemoveCaptureLine(oldPath);
        if (oldTrashed) m_library->Audit(storage::audit::kSupersede, oldPath, {});
        index.RenameInLists(oldPath, newPath);
        if (Names(oldPath, index.Snapshot().selectedCapture))
            index.SetSelectedCapture(storage::RelativePathOf(newPath));
    } else {
        // The old clip stays on disk, so it stays listed too, as a still's original does.
        m_library->Audit(storage::audit::kSupersedeFailed, oldPath, {});
        platform::ShowMessage(
            PathText(oldPath + " can't be deleted.\n\nIt was kept beside the video with the new ID."));
    }

    // The player takes the new clip at frame 0 with the markers at both ends.
    const bool playing = displayMode() == screen::DisplayMode::Playback;
    if (playing || m_playback->playbackFile() == oldPath) {
        m_playback->Load(newPath, playing);
        m_playback->ResetSlider(m_layout.sliderWidth);
        DrawPlaybackStrips();
    }
    m_library->MarkListChanged();
}
