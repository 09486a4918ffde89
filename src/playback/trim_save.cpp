#include "playback/trim_save.h"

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

TrimSaveResult TrimSave(QWidget* parent, const TrimSaveRequest& request, const TrimSaveHooks& hooks) {
    const std::string& file = request.playbackFile;
    // ".avi" recordings are never trimmed.
    if (file.find(".wmv") == std::string::npos) return TrimSaveResult::kIgnored;
    // Markers never cross, and equal ones mark nothing.
    if (request.trimEnd <= request.trimStart) return TrimSaveResult::kIgnored;
    const auto exists = hooks.captureExists
                            ? hooks.captureExists
                            : std::function<bool(const std::string&)>(
                                  [](const std::string& path) { return storage::CaptureExists(path); });
    if (hooks.playerRunning && !hooks.playerRunning()) {
        if (!exists(file)) return TrimSaveResult::kIgnored;
        // The clip plays in the main window while the copy is made.
        if (hooks.startPlayer) hooks.startPlayer();
    }

    if (request.trimStart == 0 && request.trimEnd == request.sliderWidth) {
        if (!storage::IsTemporaryName(file)) {
            platform::ShowMessage(QStringLiteral("same length ?"));
            return TrimSaveResult::kSameLength;
        }
        if (hooks.stopPlayer) hooks.stopPlayer();
        // The name's year becomes the real year: the permanent name of the same recording.
        std::string permanent = file;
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
    CTrimChan dialog(parent);
    dialog.job.kind = TrimKind::kRange;
    dialog.job.source = file;
    dialog.job.target = target;
    dialog.job.start = request.trimStart;
    dialog.job.end = request.trimEnd;
    dialog.job.sliderWidth = request.sliderWidth;
    dialog.job.fps = request.fps;
    dialog.job.knownFrames = request.frameCount;
    dialog.exec();
    // The outcome waits for the worker: after a Cancel its partial file is gone before this returns.
    switch (const TrimOutcome outcome = dialog.outcome()) {
        case TrimOutcome::kCompleted:
            if (hooks.appendCapture) hooks.appendCapture(target);
            return TrimSaveResult::kSaved;
        case TrimOutcome::kCancelled:
        case TrimOutcome::kRunning:
            return TrimSaveResult::kCancelled;
        default:
            Tell(TrimFailureText(outcome, dialog.job));
            return TrimSaveResult::kFailed;
    }
}

}  // namespace playback
