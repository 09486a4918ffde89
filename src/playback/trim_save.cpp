/*
 * Decides what a press of the trim button does: nothing, a whole copy under the permanent name, or
 * a copy of the marked range. TrimSaveNow checks the request, starts a stopped player, and then
 * either finishes at once with a result or hands the range to a CTrimChan and returns nothing.
 * TrimSave passes on an immediate result, while the dialog's handler reports the range copy later.
 */
#include "playback/trim_save.h"

#include <optional>

#include <QFile>

#include "platform/message_box.h"
#include "playback/trim_dialog.h"
#include "storage/capture_names.h"
#include "storage/copy_replacing.h"
#include "storage/trim_file_name.h"

namespace playback {

namespace {

void Tell(const std::string& text) {
    platform::ShowMessage(QFile::decodeName(QByteArray::fromStdString(text)));
}

}  // namespace

std::string UntrimmableNameText(const std::string& playbackFile) {
    return "This video's name carries no recording time; it cannot be trimmed.\n\n" + playbackFile;
}

namespace {

// The result, or nothing while the range copy runs, which tells `ended` itself.
std::optional<TrimSaveResult> TrimSaveNow(QWidget* parent, const TrimSaveRequest& request,
                                          const TrimSaveHooks& hooks, const TrimSaveEnded& ended) {
    const std::string& file = request.playbackFile;
    // ".avi" recordings are never trimmed.
    if (file.find(".wmv") == std::string::npos) return TrimSaveResult::kIgnored;
    // Markers never cross, and equal ones mark nothing.
    if (request.trimEnd <= request.trimStart) return TrimSaveResult::kIgnored;
    const auto exists = hooks.captureExists
                            ? hooks.captureExists
                            : std::function<bool(const std::string&)>(
                                  [](const std::string& path) { return storage::CaptureExists(path); });
    // Without a playerRunning hook both the existence check and the start of the player are
    // skipped.
    if (hooks.playerRunning && !hooks.playerRunning()) {
        if (!exists(file)) return TrimSaveResult::kIgnored;
        // The clip plays in the main window while the copy is made.
        if (hooks.startPlayer) hooks.startPlayer();
    }

    // The markers are compared with the width they were set on: 0 and 600 on a 600-pixel slider
    // mean the whole clip.
    if (request.trimStart == 0 && request.trimEnd == request.sliderWidth) {
        if (!storage::IsTemporaryName(file)) {
            platform::ShowMessage(QStringLiteral("same length ?"));
            return TrimSaveResult::kSameLength;
        }
        if (hooks.stopPlayer) hooks.stopPlayer();
        // The name's year becomes the real year: the permanent name of the same recording.
        std::string permanent = file;
        // Counting from the end suits both ID widths: ten time digits and ".wmv" follow the year,
        // so this is the year's second digit, and 2124 becomes 2024.
        permanent[permanent.size() - 17] = '0';
        if (!storage::CopyFileReplacing(file, permanent)) {
            Tell("Failed to save the video.\n\n" + permanent);
            return TrimSaveResult::kFailed;
        }
        if (hooks.appendCapture) hooks.appendCapture(permanent);
        return TrimSaveResult::kKept;
    }

    const std::string target = storage::TrimFileNameFor(file, request.trimStart, request.frameCount,
                                                        request.sliderWidth, request.fps, exists);
    if (target.empty()) {
        Tell(UntrimmableNameText(file));
        return TrimSaveResult::kFailed;
    }
    // On the heap because the dialog outlives this call; the handler below releases it once the
    // copy has ended.
    auto* dialog = new CTrimChan(parent);
    dialog->job.kind = TrimKind::kRange;
    dialog->job.source = file;
    dialog->job.target = target;
    dialog->job.start = request.trimStart;
    dialog->job.end = request.trimEnd;
    dialog->job.sliderWidth = request.sliderWidth;
    dialog->job.fps = request.fps;
    // Used by the worker only when the container tells no frame count.
    dialog->job.knownFrames = request.frameCount;
    // Copied, since the handler runs after this function has returned and must not hold on to the
    // caller's hooks.
    const auto appendCapture = hooks.appendCapture;
    QObject::connect(
        dialog, &CTrimChan::ended, dialog,
        [dialog, target, appendCapture, ended] {
            // The worker has ended: after a Cancel its partial file is gone.
            const TrimOutcome outcome = dialog->outcome();
            const TrimJob job = dialog->job;
            dialog->deleteLater();
            TrimSaveResult result = TrimSaveResult::kFailed;
            switch (outcome) {
                case TrimOutcome::kCompleted:
                    if (appendCapture) appendCapture(target);
                    result = TrimSaveResult::kSaved;
                    break;
                case TrimOutcome::kCancelled:
                // Still the outcome when the worker could not be launched: start() sets it
                // beforehand, and the dialog emits ended() all the same.
                case TrimOutcome::kRunning:
                    result = TrimSaveResult::kCancelled;
                    break;
                default:
                    Tell(TrimFailureText(outcome, job));
                    break;
            }
            if (ended) ended(result);
        },
        Qt::QueuedConnection);
    // Showing the dialog starts the copy, so the job and the connection have to be complete by
    // now.
    dialog->show();
    return std::nullopt;
}

}  // namespace

void TrimSave(QWidget* parent, const TrimSaveRequest& request, const TrimSaveHooks& hooks, TrimSaveEnded ended) {
    const std::optional<TrimSaveResult> result = TrimSaveNow(parent, request, hooks, ended);
    if (result && ended) ended(*result);
}

}  // namespace playback
