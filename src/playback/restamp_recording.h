#pragma once

#include <functional>
#include <string>

class QWidget;

namespace playback {

// What follows a re-stamp: called once, on the user interface thread, after the copy has ended and its
// dialog has closed; true when `target` is complete.
using RestampEnded = std::function<void(bool complete)>;

// The change of a recording's ID: copies the whole recording `source` to `target` with the ID box of the
// live stamp, "ID:%08d" of `id`, painted on every frame (date and time stay as recorded), at the
// recording's own rate and size, behind the CTrimChan progress dialog (a child of `parent`, modal). This
// returns as the copy starts; `ended` follows its end, queued. The player must not be playing `source` in
// a way that changes it (reading it is fine). On false the failure was reported in a message box (a cancel
// is not), and no file of the target's name was made. An existing file named `target` is never replaced.
// Ending `parent` ends the copy (nothing partial is left, and `ended` is not called).
void RestampRecording(QWidget* parent, const std::string& source, const std::string& target, int id,
                      RestampEnded ended);

}  // namespace playback
