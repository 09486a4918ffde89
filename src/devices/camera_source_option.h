#pragma once

#include <string>
#include <string_view>

namespace devices {

// What stands in for the camera: `--camera-source SRC` or VISTREL_CAMERA_SOURCE. "pattern" is the
// built-in moving test picture, any other value a video file; nothing means the real cameras.
struct CameraSourceOption {
    enum class Kind { kCamera, kFile, kPattern };
    Kind kind = Kind::kCamera;
    std::string path;  // for kFile

    static CameraSourceOption FromText(std::string_view text);

    // `--camera-source SRC` or `--camera-source=SRC` among the arguments wins over the environment
    // variable VISTREL_CAMERA_SOURCE (envValue, may be null); neither gives the real cameras.
    static CameraSourceOption FromCommandLine(int argc, const char* const* argv, const char* envValue);
};

}  // namespace devices
