// "画像IDの変更": a capture filed under the wrong patient is written again under the right ID, with the new
// ID burnt into its picture. A still keeps its old file; a recording is moved, and its old file goes only
// once the new one has been checked complete.
#include "shell/main_window.h"

#include <filesystem>
#include <system_error>

#include <QFile>

#include <opencv2/videoio.hpp>

#include "capture/restamp_still.h"
#include "dialogs/keypad_get_id.h"
#include "platform/message_box.h"
#include "playback/restamp_recording.h"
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

// Does `rel` (a list entry) name the capture at `fullPath`?
bool Names(const std::string& fullPath, const std::string& rel) {
    return !rel.empty() && storage::RelativePathOf(fullPath).find(rel) != std::string::npos;
}

}  // namespace

void CVistrel2Dlg::ChangeId() {
    library::LibraryViews& views = m_library->views();
    const int cell = views.state().targetCell;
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
    if (storage::CaptureExists(newPath) && !AskOverwrite()) return;
    switch (capture::RestampStill(oldPath, newPath, newId)) {
        case capture::RestampStillOutcome::kUnreadable:
            platform::ShowMessage(QStringLiteral("file?"));
            return;
        case capture::RestampStillOutcome::kWriteFailed:
            platform::ShowMessage(PathText("Failed to save the still with the new ID.\n\n" + newPath));
            return;
        case capture::RestampStillOutcome::kWritten:
            break;
    }
    m_library->AppendToIndex(newPath);
    m_library->Audit("change-id", oldPath, newPath);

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
// takes the target's name (replacing a file the examiner agreed to overwrite) and the old clip is removed.
void CVistrel2Dlg::ChangeRecordingId(const std::string& oldPath, const std::string& newPath, int newId) {
    if (newPath == oldPath) return;  // the clip is filed under that ID already
    if (storage::CaptureExists(newPath) && !AskOverwrite()) return;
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
    std::filesystem::rename(staged, newPath, error);
    if (error) {
        std::filesystem::remove(staged, error);
        platform::ShowMessage(PathText("Failed to save the video with the new ID.\n\n" + newPath));
        return;
    }

    m_library->AppendToIndex(newPath);
    std::filesystem::remove(oldPath, error);
    if (error) platform::ShowMessage(PathText(oldPath + " can't be deleted."));
    m_library->RemoveCaptureLine(oldPath);
    m_library->Audit("change-id", oldPath, newPath);
    storage::FileIndex& index = m_library->index();
    index.RenameInLists(oldPath, newPath);
    if (Names(oldPath, index.Snapshot().selectedCapture)) index.SetSelectedCapture(storage::RelativePathOf(newPath));

    // The player takes the new clip at frame 0 with the markers at both ends.
    const bool playing = displayMode() == screen::DisplayMode::Playback;
    if (playing || m_playback->playbackFile() == oldPath) {
        m_playback->Load(newPath, playing);
        m_playback->ResetSlider(m_layout.sliderWidth);
        DrawPlaybackStrips();
    }
    m_library->MarkListChanged();
}
