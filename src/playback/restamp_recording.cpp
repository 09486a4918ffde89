#include "playback/restamp_recording.h"

#include <QFile>

#include "platform/message_box.h"
#include "playback/trim_dialog.h"

namespace playback {

bool RestampRecording(QWidget* parent, const std::string& source, const std::string& target, int id) {
    CTrimChan dialog(parent);
    dialog.job.kind = TrimKind::kRestamp;
    dialog.job.source = source;
    dialog.job.target = target;
    dialog.job.id = id;
    dialog.exec();
    const TrimOutcome outcome = dialog.outcome();
    if (outcome == TrimOutcome::kCompleted) return true;
    const std::string text = TrimFailureText(outcome, dialog.job);
    if (!text.empty()) platform::ShowMessage(QFile::decodeName(QByteArray::fromStdString(text)));
    return false;
}

}  // namespace playback
