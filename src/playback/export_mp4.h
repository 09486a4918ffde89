#pragma once

#include <functional>
#include <string>

#include "media/av_clip_writer.h"

class QWidget;

namespace playback {

class CExportProgress;

// What follows an export that started: called once on the user interface thread after the export has
// ended and its window has gone; true when the whole clip is in the target.
using ExportEnded = std::function<void(bool ok)>;

// Exports every frame of the recording `source` to the MP4 file `target` (replaced when it exists) at
// the recording's own rate and size, as MPEG-4 or, with `format` kH264Mp4, as H.264. The encoding runs as a
// job on a worker thread, viewed by the "MP4 save" progress window, and this returns as soon as it runs;
// `ended` follows the end, queued. The owner's window takes no input until then, so nothing can change or
// move the recording meanwhile. Closing the progress window lets the export finish without progress display.
// On false nothing was started or shown, nothing partial is left and `ended` is never called: an unreadable
// recording or a writer that cannot be opened.
//
// The export belongs to the owner's window: ending that window ends the export too (nothing partial is
// left then, and `ended` is not called). The program's end cancels it as it cancels every job.
//
// `watch`, when given, is called with the progress window once it is shown (tests follow it).
bool ExportMp4(const std::string& source, const std::string& target, QWidget* owner, ExportEnded ended,
               const std::function<void(CExportProgress&)>& watch = {},
               media::ClipFormat format = media::ClipFormat::kMpeg4Mp4);

}  // namespace playback
