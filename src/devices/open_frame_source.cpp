/*
 * Builds the frame source that the option's kind selects and hands it over only if it opened. The
 * pattern and the file answer to camera index 0 alone, while a real camera's index picks an entry
 * from a list taken afresh on each call.
 */
#include "devices/camera_list.h"
#include "devices/camera_source.h"
#include "devices/file_source.h"
#include "devices/frame_source.h"
#include "devices/pattern_source.h"

namespace devices {

std::unique_ptr<FrameSource> OpenFrameSource(const CameraSourceOption& option, int cameraIndex, int width,
                                             int height, int fps) {
    std::unique_ptr<FrameSource> source;
    switch (option.kind) {
        case CameraSourceOption::Kind::kPattern:
            // Like a camera, the test picture exists as camera 0 only, so a wrong camera number still fails.
            if (cameraIndex == 0 && width > 0 && height > 0)
                source = std::make_unique<PatternSource>(width, height, fps);
            break;
        case CameraSourceOption::Kind::kFile:
            if (cameraIndex == 0) source = std::make_unique<FileSource>(option.path);
            break;
        case CameraSourceOption::Kind::kCamera: {
            const auto cameras = ListCameras();
            if (cameraIndex >= 0 && cameraIndex < static_cast<int>(cameras.size()))
                source = std::make_unique<CameraSource>(cameras[cameraIndex].node, width, height, fps);
            break;
        }
    }
    // A source that was built but did not open is destroyed here, so callers need to test for null
    // only.
    if (source && !source->isOpened()) source.reset();
    return source;
}

}  // namespace devices
