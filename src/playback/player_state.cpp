#include "playback/player_state.h"

#include "playback/slider_mapping.h"

namespace playback {

void PlayerState::resetForNewClip() {
    TrimStart = 0;
    TrimEnd = SliderWidth.load();
    PlayPosition = 0;
    SliderDrag = 0;
    FrameCount = 0;  // until the new clip is opened
}

int PlayerState::trimStartFrame() const {
    return FrameAtPixel(TrimStart.load(), FrameCount.load(), SliderWidth.load());
}

int PlayerState::trimEndFrame() const {
    return FrameAtPixel(TrimEnd.load(), FrameCount.load(), SliderWidth.load());
}

}  // namespace playback
