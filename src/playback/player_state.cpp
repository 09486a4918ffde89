/*
 * Resets the shared atomics for a new clip and maps marker pixels to frames, without a lock around
 * the group.
 */
#include "playback/player_state.h"

#include "playback/slider_mapping.h"

namespace playback {

void PlayerState::resetForNewClip() {
    // Read once, so TrimEnd and MarkerWidth agree even if a layout changes SliderWidth meanwhile.
    const int width = SliderWidth.load();
    TrimStart = 0;
    TrimEnd = width;
    MarkerWidth = width;
    PlayPosition = 0;
    SliderDrag = 0;
    FrameCount = 0;  // until the new clip is opened
}

int PlayerState::markerWidth() const {
    const int width = MarkerWidth.load();
    return width > 0 ? width : SliderWidth.load();
}

int PlayerState::trimStartFrame() const {
    return FrameAtPixel(TrimStart.load(), FrameCount.load(), markerWidth());
}

int PlayerState::trimEndFrame() const {
    return FrameAtPixel(TrimEnd.load(), FrameCount.load(), markerWidth());
}

}  // namespace playback
