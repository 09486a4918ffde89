// "画像IDの変更": a capture filed under the wrong patient is written again under the right ID, with the new
// ID burnt into its picture. The whole change runs here, from the capture of a cell to the lists on
// screen; the window asks the examiner and tells the outcome.
#pragma once

#include <functional>
#include <string>

#include "storage/id_change_name.h"

class QWidget;

namespace library {

class LibraryController;

// The capture a change of ID starts from.
struct IdChangeSubject {
    enum class Kind {
        kNothing,  // the cell shows no capture, or its name has no ID to change
        kMissing,  // the cell names a capture that is not on disk
        kReady,
    };
    Kind kind = Kind::kNothing;
    std::string oldPath;  // full path
    storage::IdChangeName name;
    int presetNewId = 0;  // what the ID keypad offers: the last new ID of this run, else the capture's own
};

// The pane or the view `cell` (any other cell has nothing to change).
IdChangeSubject IdChangeSubjectOf(LibraryController& library, int cell);

// What the change needs from the rest of the window.
struct IdChangeHooks {
    // "overwrite OK?" when a capture of the new name exists; false leaves everything as it was.
    std::function<bool()> confirmOverwrite;
    // The player lets go of the clips before a recording is copied.
    std::function<void()> releaseClip;
    // Starts the copy of the recording `source` to `target` with `id` on every frame. `done` follows its
    // end once, on the user interface thread: true when `target` is complete, false when the copy was
    // cancelled or failed (a failure was told) and no file of the target's name was made.
    std::function<void(const std::string& source, const std::string& target, int id,
                       std::function<void(bool complete)> done)>
        restampRecording;
    // The window a recording's change belongs to from its copy on: ending that window ends the change, and
    // the files stay as they were.
    QWidget* window = nullptr;
    // Called on the worker as the check of a recording's copy begins; may be empty (see RecordingCopyCheck).
    std::function<void()> copyCheckStarted;
};

struct IdChangeOutcome {
    enum class Result {
        kChanged,          // filed under the new ID, the lists follow
        kNotChanged,       // nothing to do, the overwrite was declined, or the copy was cancelled or told
        kStillUnreadable,  // the still could not be decoded
        kStillNotSaved,    // the still of the new ID could not be written
        kNotReplaced,      // the capture of the new name could not go to the trash: it stays
        kVideoIncomplete,  // the copy has fewer frames than the original, which was kept
        kVideoNotSaved,    // the copy could not take the new name
        kOldVideoKept,     // changed, but the old recording could not go to the trash and stays listed
    };
    Result result = Result::kNotChanged;
    std::string oldPath;
    std::string newPath;
    // The capture of the new name went to the trash before the new one failed.
    bool replacedInTrash = false;
    // A recording took its new name: the player follows it.
    bool recordingMoved = false;
};

// What follows a change: called once, on the user interface thread, with its outcome.
using IdChangeEnded = std::function<void(const IdChangeOutcome& outcome)>;

// Writes the subject's capture under `newId`. A still keeps its old file; a recording is made under a name
// of its own beside the target, checked against the old one, and only then takes the target's name, and
// the old clip goes to the trash. A capture the new one replaces (after "overwrite OK?") goes to the trash
// too: the new file is a re-encoding, so the trash is the only way back to the original's quality. The
// data file, the audit file and the lists follow; `newId` is offered again next time.
//
// A still's change ends before this returns, `ended` with it. A recording's change goes on after this
// returns: the copy behind its dialog, then the check of the copy (RecordingCopyCheck, a job on a worker)
// while the program takes no input, then, back on the user interface thread, the files take their names
// and the data file, the audit file and the lists follow at once, and `ended` last. Ended before that
// last step (the program's end), the change leaves the files as they were.
void ChangeCaptureId(LibraryController& library, int cell, const IdChangeSubject& subject, int newId,
                     const IdChangeHooks& hooks, IdChangeEnded ended);

}  // namespace library
