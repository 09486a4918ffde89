#pragma once

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

#include "media/av_library.h"

namespace media {

// FFmpeg's libraries print every warning to the terminal (the encoders' coefficient clipping, once a
// frame); the program reports its own failures. OpenCV's video input and output set the same level.
inline void QuietAvLog() {
    static std::once_flag once;
    std::call_once(once, [] { av::av_log_set_level(AV_LOG_ERROR); });
}

}  // namespace media
