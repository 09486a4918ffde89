// The camera as far as it can be reached without one: nodes that are no camera, and the rate notice.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/camera_source.h"

namespace {

using devices::CameraFormat;
using devices::FourCc;

devices::CameraFormatReader Lists(std::vector<CameraFormat> formats) {
    return [formats](const std::string&, int, int) { return formats; };
}

const std::vector<CameraFormat> kSlowYuyvCamera = {{FourCc('Y', 'U', 'Y', 'V'), 1280, 720, {{1, 10}, {2, 15}}}};

TEST(CameraSource, TheVideoInputIsLoadedWhenACameraIsFirstOpened) {
    EXPECT_TRUE(devices::CameraInputAvailable());
}

TEST(CameraSource, ANodeThatIsNoCameraIsNotOpened) {
    const std::filesystem::path plain =
        std::filesystem::temp_directory_path() / ("vistrel-not-a-camera-" + std::to_string(::getpid()));
    std::ofstream(plain) << "not a device";
    const std::string nodes[] = {"/dev/video-vistrel-missing", "/nonexistent/video0", "/dev/null", plain.string()};
    for (const std::string& node : nodes) {
        SCOPED_TRACE(node);
        // A camera too slow for the setting: its notice belongs to an opened camera only.
        devices::CameraSource source(node, 1280, 720, 30, Lists(kSlowYuyvCamera));
        EXPECT_FALSE(source.isOpened());
        media::YuvFrame frame;
        EXPECT_FALSE(source.read(frame));
        EXPECT_TRUE(frame.empty());
        EXPECT_EQ(source.notice(), "");
        source.release();
        source.release();
    }
    std::filesystem::remove(plain);
}

TEST(CameraSource, ACameraTooSlowForTheSettingIsToldOncePerCameraSizeAndRate) {
    const devices::FormatChoice slow = devices::ChooseCameraFormat(kSlowYuyvCamera, 1280, 720, 30);
    ASSERT_TRUE(slow.rateShort);
    const std::string text = devices::RateShortText(1280, 720, 10, 30);
    EXPECT_EQ(devices::RateShortNotice("/dev/video7", slow, 1280, 720, 30), text);
    // The next examination opens the same camera again: nothing more is said.
    EXPECT_EQ(devices::RateShortNotice("/dev/video7", slow, 1280, 720, 30), "");
    // Another camera, or the same one at another setting, is told.
    EXPECT_EQ(devices::RateShortNotice("/dev/video8", slow, 1280, 720, 30), text);
    const devices::FormatChoice slowAt25 = devices::ChooseCameraFormat(kSlowYuyvCamera, 1280, 720, 25);
    EXPECT_EQ(devices::RateShortNotice("/dev/video7", slowAt25, 1280, 720, 25),
              devices::RateShortText(1280, 720, 10, 25));
    // A camera that keeps the rate says nothing.
    const devices::FormatChoice keeps = devices::ChooseCameraFormat(kSlowYuyvCamera, 1280, 720, 10);
    EXPECT_FALSE(keeps.rateShort);
    EXPECT_EQ(devices::RateShortNotice("/dev/video9", keeps, 1280, 720, 10), "");
}

}  // namespace
