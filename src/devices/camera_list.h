#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace devices {

struct CameraDevice {
    std::string node;  // "/dev/video2"
    int nodeNumber = -1;
    std::string name;  // the driver's card name, shown in the camera menu
};

// The V4L2 nodes "<devDir>video<N>" whose device capabilities include video capture, ordered by N.
// Entry i is the camera the capture loop opens as camera index i. Metadata and output nodes that
// UVC drivers create beside each camera are left out, so indices count cameras, not nodes.
std::vector<CameraDevice> ListCameras(const std::string& devDir = "/dev/");

// Answers whether a node is a video capture node, and its card name (VIDIOC_QUERYCAP on the node, or a
// stand-in in tests).
using CaptureNodeQuery = std::function<bool(const std::string& node, std::string& name)>;
std::vector<CameraDevice> ListCameras(const std::string& devDir, const CaptureNodeQuery& query);

// Names of ListCameras(), in the same order: entry i names the camera the capture loop opens as index i.
std::vector<std::string> ListCameraNames();
std::vector<std::string> ListCameraNames(const std::string& devDir, const CaptureNodeQuery& query);

// What the camera menu lists for a camera-source option: the V4L2 cameras, or the one stand-in
// ("Test pattern", or the video file's name) that opens as camera 0.
std::vector<std::string> ListCameraNames(const struct CameraSourceOption& option);

// N of a node name "video<N>"; -1 for any other name ("video", "video1a", "vbi0").
int VideoNodeNumber(std::string_view fileName);

}  // namespace devices
