/*
 * Runs a restamp job through a CTrimChan dialog and reports its end to the callback, without
 * waiting for it here.
 */
#include "playback/restamp_recording.h"

#include <QFile>

#include "platform/message_box.h"
#include "playback/trim_dialog.h"

namespace playback {

void RestampRecording(QWidget* parent, const std::string& source, const std::string& target, int id,
                      RestampEnded ended) {
    auto* dialog = new CTrimChan(parent);
    dialog->job.kind = TrimKind::kRestamp;
    dialog->job.source = source;
    dialog->job.target = target;
    dialog->job.id = id;
    // The dialog is also the connection's context: once it is destroyed, a queued call no longer
    // runs.
    QObject::connect(
        dialog, &CTrimChan::ended, dialog,
        [dialog, ended] {
            // Outcome and job are copied out first, so nothing after deleteLater reads the dialog.
            const TrimOutcome outcome = dialog->outcome();
            const TrimJob job = dialog->job;
            dialog->deleteLater();
            const bool complete = outcome == TrimOutcome::kCompleted;
            if (!complete) {
                const std::string text = TrimFailureText(outcome, job);
                if (!text.empty()) platform::ShowMessage(QFile::decodeName(QByteArray::fromStdString(text)));
            }
            // Comes after any failure message; an outcome with empty text still reports false.
            if (ended) ended(complete);
        },
        Qt::QueuedConnection);
    dialog->show();
}

}  // namespace playback
