#pragma once

#include <memory>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
}

#include "media/av_library.h"

namespace media {

// A decoded or prepared picture in the codec's own planes (no colour conversion), freed with its buffers.
struct AvFrameFree {
    void operator()(AVFrame* frame) const { av::av_frame_free(&frame); }
};
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;

// An empty frame (no buffers yet); null only when memory ran out.
inline AvFramePtr NewAvFrame() {
    return AvFramePtr(av::av_frame_alloc());
}

// A packet of a clip or a camera, as it came, freed with its data.
struct AvPacketFree {
    void operator()(AVPacket* packet) const { av::av_packet_free(&packet); }
};
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;

// An empty packet; null only when memory ran out.
inline AvPacketPtr NewAvPacket() {
    return AvPacketPtr(av::av_packet_alloc());
}

}  // namespace media
