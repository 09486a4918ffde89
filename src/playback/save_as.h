#pragma once

#include <functional>
#include <string>

#include <QString>

class QWidget;

namespace playback {

// What the save dialog is asked: the proposed name, the suffix added to a name typed without one, and the
// filters (separated by ";;", the first chosen at first). The chooser returns the chosen full path, or an
// empty string when the user cancelled, and puts the filter the user chose at `chosenFilter` (left as it
// is, the first counts).
struct SaveFileQuestion {
    QString defaultName;
    QString defaultSuffix;
    QString filter;
    QString* chosenFilter = nullptr;
};
using SaveFileChooser = std::function<QString(QWidget* parent, const SaveFileQuestion& question)>;

// Qt's save-file dialog with the default name, the default suffix, the filter and the overwrite prompt.
QString ChooseSaveFile(QWidget* parent, const SaveFileQuestion& question);

enum class SaveAsResult {
    kNothing,    // no capture given
    kCancelled,  // the save dialog was cancelled
    kSaved,      // the copy or the MP4 is complete under the chosen name
    kFailed,     // reported in a message box; nothing partial was left
};

// "Save as" of one capture (`sourcePath`, the full path of the capture in the target cell; "" for an empty
// cell): a recording is exported to a chosen .mp4 (ExportMp4, as H.264 when the user chose the H.264 filter,
// "MP4 save failed." when it fails), any other
// capture copied unchanged to the chosen file (a failure is reported with the path). Nothing is listed in
// the data file. `choose` replaces the save dialog (tests). `ended` is called once with the result: at once,
// or, for an export that started, once the export has ended (queued, after its window has gone).
using SaveAsEnded = std::function<void(SaveAsResult result)>;
void SaveAs(QWidget* parent, const std::string& sourcePath, const SaveFileChooser& choose = ChooseSaveFile,
            SaveAsEnded ended = {});

// The message of a still that could not be copied.
std::string StillCopyFailureText(const std::string& target);

}  // namespace playback
