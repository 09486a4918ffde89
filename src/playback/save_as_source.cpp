/*
 * Turns the recorded target cell into the path to save, or into an empty string when that target
 * holds no capture.
 */
#include "playback/save_as_source.h"

#include "library/views.h"
#include "playback/slider_drag.h"

namespace playback {

std::string SaveAsSource(int targetCell, screen::DisplayMode mode, const std::string& playbackFile,
                         const library::LibraryViews& views) {
    if (targetCell == kTargetSlider) return mode == screen::DisplayMode::Playback ? playbackFile : std::string();
    // The sign is tested first so that -1, no cell, is never looked up.
    if (targetCell >= 0 && !views.CellIsEmpty(targetCell)) return views.CellPath(targetCell);
    return {};
}

}  // namespace playback
