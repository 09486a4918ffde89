#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devices/camera_format.h"

namespace devices {

// Options for libavdevice's video4linux2 input, in the order they are handed over, as key and value.
using CameraInputOptions = std::vector<std::pair<std::string, std::string>>;

// The name the video4linux2 input takes as `input_format` for a capture format: a pixel format for the raw
// layouts ("yuyv422"), the codec for Motion JPEG ("mjpeg"); empty for a format it cannot ask for.
std::string InputFormatName(std::uint32_t fourcc);

// What the camera is opened with: the chosen format (none when nothing was chosen: the input then takes
// the first the camera accepts), the size as `video_size` WxH, and the rate as `framerate` (the chosen
// one, else the setting; none when neither is known).
CameraInputOptions CameraInputOptionsFor(const FormatChoice& choice, int width, int height, int fps);

}  // namespace devices
