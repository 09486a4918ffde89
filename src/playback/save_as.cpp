/*
 * Carries out one save from dialog to result. SaveAsPlanFor turns the source path into a proposal,
 * the chooser turns that into a target path, and the plan then sends the work to ExportMp4 or to
 * CopyFileReplacing. SaveAsNow returns a result whenever the outcome is known at once, and SaveAs
 * passes it to `ended`. An empty optional means that an export is running whose callback will do
 * so instead.
 */
#include "playback/save_as.h"

#include <filesystem>
#include <optional>

#include <QFile>
#include <QFileDialog>

#include "platform/message_box.h"
#include "playback/export_mp4.h"
#include "playback/save_as_plan.h"
#include "storage/copy_replacing.h"

namespace playback {

QString ChooseSaveFile(QWidget* parent, const SaveFileQuestion& question) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(question.filter);
    dialog.setDefaultSuffix(question.defaultSuffix);
    dialog.selectFile(question.defaultName);
    // The overwrite prompt is on unless DontConfirmOverwrite is set.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted) return {};
    // Written only after acceptance, so a cancel leaves the caller's string as it was.
    if (question.chosenFilter != nullptr) *question.chosenFilter = dialog.selectedNameFilter();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

std::string StillCopyFailureText(const std::string& target) {
    return "Failed to save the file.\n\n" + target;
}

namespace {

// Shows the message and gives the result in one step, so the three places where an export can fail
// report alike.
SaveAsResult ExportFailed() {
    platform::ShowMessage(QStringLiteral("MP4 save failed."));
    return SaveAsResult::kFailed;
}

// The result, or nothing while an export runs that tells `ended` itself.
std::optional<SaveAsResult> SaveAsNow(QWidget* parent, const std::string& sourcePath,
                                      const SaveFileChooser& choose, const SaveAsEnded& ended) {
    if (sourcePath.empty()) return SaveAsResult::kNothing;
    const SaveAsPlan plan = SaveAsPlanFor(sourcePath);
    SaveFileQuestion question;
    // The proposed name is made of file-system bytes, hence decodeName; encodeName below turns the
    // answer back into such bytes.
    question.defaultName = QFile::decodeName(QByteArray::fromStdString(plan.defaultName));
    question.defaultSuffix = QString::fromStdString(plan.defaultSuffix);
    question.filter = QString::fromStdString(plan.filter);
    QString chosenFilter;
    question.chosenFilter = &chosenFilter;
    const QString chosen = choose ? choose(parent, question) : ChooseSaveFile(parent, question);
    if (chosen.isEmpty()) return SaveAsResult::kCancelled;
    const std::string target = QFile::encodeName(chosen).toStdString();
    // The capture itself chosen as the target: a still is already there; a recording would be replaced by
    // its own export.
    std::error_code error;
    // Compares the files themselves, not the spelling of the paths, so a link to the source is
    // caught too. With the error_code overload a failed comparison gives false instead of
    // throwing, and the save goes on.
    if (std::filesystem::equivalent(sourcePath, target, error)) {
        if (!plan.exportMp4) return SaveAsResult::kSaved;
        return ExportFailed();
    }

    if (plan.exportMp4) {
        // A filter the chooser left unset does not equal the H.264 one, so MPEG-4 is the fallback.
        const media::ClipFormat format = chosenFilter == QLatin1String(kH264MovieFilter)
                                             ? media::ClipFormat::kH264Mp4
                                             : media::ClipFormat::kMpeg4Mp4;
        // The callback holds its own copy of `ended`, because the parameter of SaveAs is gone by
        // the time a running export ends.
        const bool started = ExportMp4(
            sourcePath, target, parent,
            [ended](bool ok) {
                const SaveAsResult result = ok ? SaveAsResult::kSaved : ExportFailed();
                if (ended) ended(result);
            },
            {}, format);
        // Returning a result here would make SaveAs call `ended` in addition to the callback.
        if (started) return std::nullopt;
        return ExportFailed();
    }
    if (storage::CopyFileReplacing(sourcePath, target)) return SaveAsResult::kSaved;
    // The text ends in the target's file-system bytes, so it is decoded as a file name.
    platform::ShowMessage(QFile::decodeName(QByteArray::fromStdString(StillCopyFailureText(target))));
    return SaveAsResult::kFailed;
}

}  // namespace

void SaveAs(QWidget* parent, const std::string& sourcePath, const SaveFileChooser& choose, SaveAsEnded ended) {
    const std::optional<SaveAsResult> result = SaveAsNow(parent, sourcePath, choose, ended);
    // `ended` may be empty, and calling an empty std::function throws.
    if (result && ended) ended(*result);
}

}  // namespace playback
