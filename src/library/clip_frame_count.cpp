/*
 * A reader local to the call gives the count; nothing outlives it.
 */
#include "library/clip_frame_count.h"

#include "media/av_clip_reader.h"

namespace library {

int ClipFrameCount(const std::string& path) {
    media::AvClipReader clip;
    if (!clip.open(path)) return -1;
    return clip.frameCount();
}

}  // namespace library
