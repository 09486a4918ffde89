#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "devices/camera_list.h"
#include "devices/camera_source_option.h"
#include "devices/frame_source.h"

namespace {

TEST(VideoNodeNumber, ReadsOnlyVideoNodes) {
    EXPECT_EQ(devices::VideoNodeNumber("video0"), 0);
    EXPECT_EQ(devices::VideoNodeNumber("video12"), 12);
    EXPECT_EQ(devices::VideoNodeNumber("video"), -1);
    EXPECT_EQ(devices::VideoNodeNumber("video1a"), -1);
    EXPECT_EQ(devices::VideoNodeNumber("vbi0"), -1);
    EXPECT_EQ(devices::VideoNodeNumber("media0"), -1);
}

TEST(ListCameras, SkipsNodesThatAreNoCaptureDevices) {
    // Plain files named like video nodes answer no VIDIOC_QUERYCAP, so they are no cameras.
    const auto dir =
        std::filesystem::temp_directory_path() / ("vistrel-cameras-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"video0", "video1", "vbi0"}) std::ofstream(dir / name) << "x";
    EXPECT_TRUE(devices::ListCameras(dir.string() + "/").empty());
    EXPECT_TRUE(devices::ListCameras((dir / "missing/").string()).empty());
    std::filesystem::remove_all(dir);
}

TEST(OpenFrameSource, CameraIndexBeyondTheListOpensNothing) {
    EXPECT_EQ(devices::OpenFrameSource({}, 99, 640, 480, 30), nullptr);
    EXPECT_EQ(devices::OpenFrameSource({}, -1, 640, 480, 30), nullptr);
}

}  // namespace

namespace {

TEST(ListCameraNames, StandInSourceIsTheOnlyCamera) {
    EXPECT_EQ(devices::ListCameraNames(devices::CameraSourceOption::FromText("pattern")),
              std::vector<std::string>{"Test pattern"});
    EXPECT_EQ(devices::ListCameraNames(devices::CameraSourceOption::FromText("/videos/larynx.avi")),
              std::vector<std::string>{"larynx.avi"});
}

}  // namespace

namespace {

// Nodes as a machine with two USB cameras and a capture card has them: each UVC camera has a metadata node
// beside its capture node, and node numbers past 9 sort by number, not by text.
TEST(ListCameraNames, NamesTheCaptureNodesInTheOrderTheCaptureLoopOpensThem) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("vistrel-camera-names-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"video0", "video1", "video2", "video3", "video10", "vbi0", "video3a", "media0"})
        std::ofstream(dir / name) << "x";
    const std::map<std::string, std::string> capture = {
        {"video0", "USB Camera A"}, {"video2", "HD Pro Webcam"}, {"video10", "Analog Capture & Card"}};
    const auto query = [&capture](const std::string& node, std::string& name) {
        const auto found = capture.find(std::filesystem::path(node).filename().string());
        if (found == capture.end()) return false;  // metadata nodes and the like answer without capture
        name = found->second;
        return true;
    };
    const std::string devDir = dir.string() + "/";
    EXPECT_EQ(devices::ListCameraNames(devDir, query),
              (std::vector<std::string>{"USB Camera A", "HD Pro Webcam", "Analog Capture & Card"}));
    const auto cameras = devices::ListCameras(devDir, query);
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(cameras[2].node, devDir + "video10");  // camera index 2 opens the card
    std::filesystem::remove_all(dir);
}

}  // namespace
