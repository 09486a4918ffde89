#pragma once

#include <string>

class QWidget;

namespace playback {

// The change of a recording's ID: copies the whole recording `source` to `target` with the ID box of the
// live stamp, "ID:%08d" of `id`, painted on every frame (date and time stay as recorded), at the
// recording's own rate and size, behind the CTrimChan progress dialog. The player must not be playing
// `source` in a way that changes it (reading it is fine). True when `target` is complete; otherwise the
// failure was reported in a message box (a cancel is not), and no file of the target's name was made.
// An existing file named `target` is never replaced.
bool RestampRecording(QWidget* parent, const std::string& source, const std::string& target, int id);

}  // namespace playback
