// Which capture Save as copies.
#pragma once

#include <string>

#include "screen/mode_table.h"

namespace library {
class LibraryViews;
}

namespace playback {

// After a press on the slider (targetCell kTargetSlider) the clip in the player, in Playback only;
// otherwise the capture of the target cell. "" when there is none.
std::string SaveAsSource(int targetCell, screen::DisplayMode mode, const std::string& playbackFile,
                         const library::LibraryViews& views);

}  // namespace playback
