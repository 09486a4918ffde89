#pragma once

#include <optional>

#include "media/av_frame_ptr.h"
#include "capture/yuv_stamp.h"

extern "C" {
struct SwsContext;
}

namespace playback {

// What the decoding thread of a copy does to each frame before the encoder takes it: a frame of another
// size than the copy's (a recording made before a change of the capture size) is scaled to it, never
// dropped; the re-stamp paints the new ID box. A frame that needs neither goes on as decoded, untouched.
class CopyFramePrep {
public:
    CopyFramePrep(int width, int height, std::optional<int> stampId = std::nullopt);
    ~CopyFramePrep();
    CopyFramePrep(const CopyFramePrep&) = delete;
    CopyFramePrep& operator=(const CopyFramePrep&) = delete;

    // `frame` holds a decoded frame; afterwards it holds the frame to encode. When that needs new pixels
    // they are written into `spare` (an empty frame, or one the encoder is done with) and the two trade
    // places, so the decoder's own pictures are never painted on. False when memory or the scaler failed.
    bool apply(media::AvFramePtr& frame, media::AvFramePtr& spare);

private:
    int m_width, m_height;
    std::optional<int> m_stampId;
    capture::YuvStamp m_stamp;
    SwsContext* m_scale = nullptr;  // cached for one source size and format
};

}  // namespace playback
