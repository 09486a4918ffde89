#include "library/change_id.h"

#include <filesystem>
#include <system_error>

#include <QPointer>
#include <QWidget>

#include "capture/restamp_still.h"
#include "library/library_controller.h"
#include "library/recording_copy_check.h"
#include "platform/input_blocker.h"
#include "platform/job_signals.h"
#include "platform/trash.h"
#include "screen/layout.h"
#include "storage/capture_kinds.h"
#include "storage/capture_names.h"
#include "storage/partial_name.h"

namespace library {

namespace {

using Result = IdChangeOutcome::Result;

// The still on screen follows its new name: the pane it was in, or the view and every pane that showed it.
void ShowChangedStill(LibraryController& library, int cell, const std::string& oldPath, const std::string& newPath) {
    const std::string newRel = storage::RelativePathOf(newPath);
    storage::FileIndex& index = library.index();
    switch (library.displayMode()) {
        case screen::DisplayMode::FourStills:
            index.SetFourStill(cell - screen::kFirstPaneCell, newRel);
            library.views().ShowFourStills(screen::kAllPanes);
            break;
        case screen::DisplayMode::SingleStill: {
            index.SetSelectedCapture(newRel);
            library.views().ShowSingleStill(newRel);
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

IdChangeOutcome ChangeStillId(LibraryController& library, int cell, const std::string& oldPath,
                              const std::string& newPath, int newId, const IdChangeHooks& hooks) {
    IdChangeOutcome outcome{Result::kNotChanged, oldPath, newPath};
    const bool replacing = storage::CaptureExists(newPath);
    if (replacing && !hooks.confirmOverwrite()) return outcome;
    // The still of the new name (the original itself when the ID stays) makes room only once the new one
    // is complete, so a failed copy never costs it.
    const capture::MakeRoom makeRoom = [&] {
        if (!replacing || !storage::CaptureExists(newPath)) return true;
        if (!platform::MoveFileToTrash(newPath)) return false;
        outcome.replacedInTrash = true;
        library.Audit(storage::audit::kReplace, newPath, {});
        return true;
    };
    switch (capture::RestampStill(oldPath, newPath, newId, makeRoom)) {
        case capture::RestampStillOutcome::kUnreadable:
            outcome.result = Result::kStillUnreadable;
            return outcome;
        case capture::RestampStillOutcome::kWriteFailed:
            outcome.result = Result::kStillNotSaved;
            return outcome;
        case capture::RestampStillOutcome::kRoomRefused:
            outcome.result = Result::kNotReplaced;
            return outcome;
        case capture::RestampStillOutcome::kWritten:
            break;
    }
    library.AppendToIndex(newPath);
    library.Audit(storage::audit::kChangeId, oldPath, newPath);
    library.Refiled(oldPath, newPath);
    ShowChangedStill(library, cell, oldPath, newPath);
    outcome.result = Result::kChanged;
    return outcome;
}

// The copy `staged` has passed its check: it takes the new name (after the capture it replaces has gone to
// the trash) and the lists follow; the old clip goes to the trash. All of it here, on the user interface
// thread, in one go.
IdChangeOutcome RefileRecording(LibraryController& library, const std::string& oldPath, const std::string& newPath,
                                const std::string& staged, bool replacing) {
    IdChangeOutcome outcome{Result::kNotChanged, oldPath, newPath};
    std::error_code error;
    if (replacing && storage::CaptureExists(newPath)) {
        if (!platform::MoveFileToTrash(newPath)) {
            std::filesystem::remove(staged, error);
            outcome.result = Result::kNotReplaced;
            return outcome;
        }
        outcome.replacedInTrash = true;
        library.Audit(storage::audit::kReplace, newPath, {});
    }
    std::filesystem::rename(staged, newPath, error);
    if (error) {
        std::filesystem::remove(staged, error);
        outcome.result = Result::kVideoNotSaved;
        return outcome;
    }

    library.AppendToIndex(newPath);
    library.Audit(storage::audit::kChangeId, oldPath, newPath);
    library.Refiled(oldPath, newPath);
    storage::FileIndex& index = library.index();
    const bool oldOnDisk = storage::CaptureExists(oldPath);
    const bool oldTrashed = oldOnDisk && platform::MoveFileToTrash(oldPath);
    outcome.recordingMoved = true;
    if (oldTrashed || !oldOnDisk) {
        library.RemoveCaptureLine(oldPath);
        if (oldTrashed) library.Audit(storage::audit::kSupersede, oldPath, {});
        index.RenameInLists(oldPath, newPath);
        if (storage::ListEntryNames(oldPath, index.Snapshot().selectedCapture))
            index.SetSelectedCapture(storage::RelativePathOf(newPath));
        outcome.result = Result::kChanged;
    } else {
        // The old clip stays on disk, so it stays listed too, as a still's original does.
        library.Audit(storage::audit::kSupersedeFailed, oldPath, {});
        outcome.result = Result::kOldVideoKept;
    }
    return outcome;
}

// A recording's change from its copy on: the copy's check on a worker, then the re-filing. It belongs to
// the window and removes itself once it has told its end.
class RecordingChange : public QObject {
public:
    RecordingChange(LibraryController& library, const IdChangeHooks& hooks, IdChangeOutcome outcome,
                    std::string staged, bool replacing, IdChangeEnded ended)
        : QObject(hooks.window),
          m_library(library),
          m_check(hooks.copyCheckStarted),
          m_blocker(hooks.window),
          m_outcome(std::move(outcome)),
          m_staged(std::move(staged)),
          m_replacing(replacing),
          m_ended(std::move(ended)) {
        connect(&m_reports, &platform::JobSignals::finished, this, [this] { checked(); }, Qt::QueuedConnection);
    }
    // Ended before the copy took its name (the program's end): the copy goes, everything else stays.
    ~RecordingChange() override {
        m_check.cancel();
        m_check.join();
        std::error_code error;
        if (!m_told) std::filesystem::remove(m_staged, error);
    }

    // The copy has ended: complete, it is checked; otherwise nothing changes.
    void copied(bool complete) {
        if (!complete) return tell();
        // Nothing else may touch the captures until the change is through.
        m_blocker.raise();
        if (!m_check.start(m_outcome.oldPath, m_staged)) {
            m_blocker.lower();
            std::error_code error;
            std::filesystem::remove(m_staged, error);
            tell();
        }
    }

private:
    void checked() {
        m_check.join();
        m_blocker.lower();
        switch (m_check.verdict()) {
            case RecordingCopyCheck::Verdict::kSame:
                m_outcome = RefileRecording(m_library, m_outcome.oldPath, m_outcome.newPath, m_staged, m_replacing);
                break;
            case RecordingCopyCheck::Verdict::kDiffers:
                m_outcome.result = Result::kVideoIncomplete;
                break;
            default:
                break;
        }
        tell();
    }

    void tell() {
        m_told = true;
        const IdChangeEnded ended = std::move(m_ended);
        deleteLater();
        if (ended) ended(m_outcome);
    }

    LibraryController& m_library;
    RecordingCopyCheck m_check;
    platform::JobSignals m_reports{m_check};
    platform::InputBlocker m_blocker;
    IdChangeOutcome m_outcome;
    std::string m_staged;
    bool m_replacing = false;
    bool m_told = false;
    IdChangeEnded m_ended;
};

void ChangeRecordingId(LibraryController& library, const std::string& oldPath, const std::string& newPath, int newId,
                       const IdChangeHooks& hooks, const IdChangeEnded& ended) {
    IdChangeOutcome outcome{Result::kNotChanged, oldPath, newPath};
    const auto tell = [&] {
        if (ended) ended(outcome);
    };
    if (newPath == oldPath) return tell();  // the clip is filed under that ID already
    const bool replacing = storage::CaptureExists(newPath);
    if (replacing && !hooks.confirmOverwrite()) return tell();
    hooks.releaseClip();

    const std::string staged = storage::PartialPathFor(newPath, ".restamped.asf");
    std::error_code error;
    std::filesystem::remove(staged, error);  // a leftover of an earlier run that never finished
    const QPointer<RecordingChange> change =
        new RecordingChange(library, hooks, outcome, staged, replacing, ended);
    hooks.restampRecording(oldPath, staged, newId, [change](bool complete) {
        if (change) change->copied(complete);
    });
}

}  // namespace

IdChangeSubject IdChangeSubjectOf(LibraryController& library, int cell) {
    IdChangeSubject subject;
    LibraryViews& views = library.views();
    if (cell < screen::kFirstPaneCell || cell > screen::kViewCell || views.CellIsEmpty(cell)) return subject;
    const std::string oldPath = views.CellPath(cell);
    if (!storage::CaptureExists(oldPath)) {
        subject.kind = IdChangeSubject::Kind::kMissing;
        return subject;
    }
    const std::optional<storage::IdChangeName> name = storage::SplitForIdChange(oldPath);
    if (!name) return subject;
    subject.kind = IdChangeSubject::Kind::kReady;
    subject.oldPath = oldPath;
    subject.name = *name;
    const int lastNewId = library.search().lastNewId;
    subject.presetNewId = lastNewId != 0 ? lastNewId : name->oldId;
    return subject;
}

void ChangeCaptureId(LibraryController& library, int cell, const IdChangeSubject& subject, int newId,
                     const IdChangeHooks& hooks, IdChangeEnded ended) {
    library.search().lastNewId = newId;
    const std::string newPath = storage::NewIdPath(subject.name, newId);
    if (storage::OpensInPlayer(newPath)) return ChangeRecordingId(library, subject.oldPath, newPath, newId, hooks, ended);
    const IdChangeOutcome outcome = ChangeStillId(library, cell, subject.oldPath, newPath, newId, hooks);
    if (ended) ended(outcome);
}

}  // namespace library
