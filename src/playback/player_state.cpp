#include "playback/player_state.h"

#include "playback/slider_mapping.h"

namespace playback {

std::string PlayerState::playbackFile() const {
    std::lock_guard lock(m_mutex);
    return m_playbackFile;
}

void PlayerState::setPlaybackFile(std::string fullPath) {
    std::lock_guard lock(m_mutex);
    m_playbackFile = std::move(fullPath);
}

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
