#pragma once

#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "devices/camera_source_option.h"
#include "media/yuv_frame.h"

namespace devices {

// Where the live picture comes from: a V4L2 camera, a video file played in a loop, or the built-in
// test picture. The capture loop reads one frame per turn; read() blocks until the source has its next
// frame (a camera at its own rate, a file or the test picture paced in real time).
class FrameSource {
public:
    virtual ~FrameSource() = default;

    virtual bool isOpened() const = 0;
    // The next frame in yuv420p at video range, written into `frame`'s buffer when it has the size
    // (media::YuvFrame::create; the caller hands in a buffer nobody else holds). False when no frame could
    // be had this time (device gone, decode error); the caller decides whether to repeat its last good
    // frame. Never blocks much longer than a frame time.
    virtual bool read(media::YuvFrame& frame) = 0;
    virtual void release() = 0;
    virtual cv::Size size() const = 0;  // the size the source reports or was asked for
    virtual double fps() const = 0;
    // Something the examiner should hear once about how the source was opened (a camera that cannot
    // keep the configured rate), or empty.
    virtual std::string notice() const { return {}; }
};

// Opens the live source. A camera is opened by index among the capture devices (see ListCameras) with
// the requested size and rate; a file ignores them and plays at its own rate; the test picture uses
// them as they are. Null when the source cannot be opened.
std::unique_ptr<FrameSource> OpenFrameSource(const CameraSourceOption& option, int cameraIndex, int width,
                                             int height, int fps);

}  // namespace devices
