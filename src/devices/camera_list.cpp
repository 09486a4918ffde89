/*
 * Scans a device directory for V4L2 capture nodes and builds the camera list and the names a menu
 * shows. An entry passes two gates, first its file name and then a query on the node itself, and
 * what remains is sorted by node number, so that a position in the list serves as the camera
 * index. The name lists come from the same scan and keep its order. Nothing is cached between
 * scans, so an index holds only while the same nodes answer.
 */
#include "devices/camera_list.h"

#include "devices/camera_source_option.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace devices {

int VideoNodeNumber(std::string_view fileName) {
    constexpr std::string_view kPrefix = "video";
    if (fileName.size() <= kPrefix.size() || fileName.substr(0, kPrefix.size()) != kPrefix) return -1;
    int number = 0;
    for (char c : fileName.substr(kPrefix.size())) {
        // The bound is tested before the multiplication, so number is at most 100000 there and the
        // result at most 1000009, well inside int. "video10" runs through 0, 1 and 10.
        if (c < '0' || c > '9' || number > 100000) return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

namespace {

// Card name when the node answers VIDIOC_QUERYCAP with video capture among the capabilities of this
// very node (device_caps); older drivers without device_caps report for the whole device.
bool QueryCaptureNode(const std::string& node, std::string& name) {
    const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    v4l2_capability cap{};
    const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
    ::close(fd);
    if (!ok) return false;
    const unsigned caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) return false;
    const char* card = reinterpret_cast<const char*>(cap.card);
    // The card name is a fixed-size array, so the length search stops at its end even without a
    // terminating zero.
    name.assign(card, strnlen(card, sizeof cap.card));
    return true;
}

}  // namespace

std::vector<CameraDevice> ListCameras(const std::string& devDir) {
    return ListCameras(devDir, QueryCaptureNode);
}

std::vector<CameraDevice> ListCameras(const std::string& devDir, const CaptureNodeQuery& query) {
    std::vector<CameraDevice> cameras;
    std::error_code ec;
    // With ec, a directory that cannot be opened gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(devDir, ec)) {
        const std::string fileName = entry.path().filename().string();
        const int number = VideoNodeNumber(fileName);
        if (number < 0) continue;
        CameraDevice device;
        // Plain concatenation, so devDir must end in a slash: "/dev/" and "video2".
        device.node = devDir + fileName;
        device.nodeNumber = number;
        if (query(device.node, device.name)) cameras.push_back(std::move(device));
    }
    // Directory order is unspecified. Comparing numbers puts video2 before video10, which
    // comparing text would reverse.
    std::sort(cameras.begin(), cameras.end(),
              [](const CameraDevice& a, const CameraDevice& b) { return a.nodeNumber < b.nodeNumber; });
    return cameras;
}

std::vector<std::string> ListCameraNames() {
    return ListCameraNames("/dev/", QueryCaptureNode);
}

std::vector<std::string> ListCameraNames(const std::string& devDir, const CaptureNodeQuery& query) {
    std::vector<std::string> names;
    for (auto& camera : ListCameras(devDir, query)) names.push_back(std::move(camera.name));
    return names;
}

std::vector<std::string> ListCameraNames(const CameraSourceOption& option) {
    switch (option.kind) {
        case CameraSourceOption::Kind::kPattern:
            return {"Test pattern"};
        case CameraSourceOption::Kind::kFile:
            return {std::filesystem::path(option.path).filename().string()};
        case CameraSourceOption::Kind::kCamera:
            break;
    }
    return ListCameraNames();
}

}  // namespace devices
