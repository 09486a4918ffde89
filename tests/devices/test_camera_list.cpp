#include <filesystem>
#include <fstream>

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
