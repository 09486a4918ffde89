#pragma once

#include <functional>

class QWidget;

namespace devices {

// What a press of the foot switch's pedal does: an Enter key press and release for `window`, which the window
// then treats exactly like the Enter key (a still in Live). The key is delivered only while the window is
// the application's active window (no keypad or message box over it, no other program in front), to its
// focused control or else to the window itself; nothing ever reaches other programs.
//
// The returned function may be called from any thread (the foot switch's own): the key is posted from the
// user interface thread. Call PedalKeyFor on the user interface thread; a window that is gone by the time
// the key would be posted gets none.
std::function<void()> PedalKeyFor(QWidget* window);

}  // namespace devices
