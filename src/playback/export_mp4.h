#pragma once

#include <functional>
#include <string>

class QWidget;

namespace playback {

class CExportProgress;

// Exports every frame of the recording `source` to the MPEG-4 file `target` (replaced when it exists) at
// the recording's own rate and size. The encoding runs on a worker thread behind the "MP4 save" progress
// window; the owner's window takes no input until the export has ended, so nothing can change or move the
// recording meanwhile. Closing the progress window lets the export finish without progress display.
// True when the whole clip is in the target. On false nothing partial is left; an unreadable recording or
// a writer that cannot be opened fails before any window is shown.
//
// `watch`, when given, is called with the progress window once it is shown (tests follow it).
bool ExportMp4(const std::string& source, const std::string& target, QWidget* owner,
               const std::function<void(CExportProgress&)>& watch = {});

}  // namespace playback
