#pragma once

#include <string>
#include <vector>

#include <linux/videodev2.h>

#include "devices/camera_format.h"

namespace devices {

// The three enumeration calls a capture node answers, as one seam: the real node, or a stand-in that
// plays the lists of a known camera. Answers like ioctl(2): 0 with the structure filled, -1 when the
// index is past the end or the call is not supported.
class V4l2Calls {
public:
    virtual ~V4l2Calls() = default;
    virtual int EnumFormat(v4l2_fmtdesc& format) = 0;                // VIDIOC_ENUM_FMT
    virtual int EnumFrameSizes(v4l2_frmsizeenum& size) = 0;          // VIDIOC_ENUM_FRAMESIZES
    virtual int EnumFrameIntervals(v4l2_frmivalenum& interval) = 0;  // VIDIOC_ENUM_FRAMEINTERVALS
};

// Every capture format of the node with its frame sizes and intervals, in the driver's order. Discrete
// sizes are listed as they come; a stepwise or continuous range lists the wanted size when it lies in
// the range. A range of intervals lists its shortest and its longest.
std::vector<CameraFormat> EnumerateCameraFormats(V4l2Calls& calls, int wantedWidth, int wantedHeight);

// The same for a device node ("/dev/video0"), opened for the enumeration only. Empty when the node
// cannot be opened or is no V4L2 device.
std::vector<CameraFormat> ReadCameraFormats(const std::string& node, int wantedWidth, int wantedHeight);

}  // namespace devices
