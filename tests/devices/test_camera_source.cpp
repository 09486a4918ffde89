#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "devices/camera_source.h"

namespace {

using devices::CameraFormat;
using devices::FourCc;

// Stands in for OpenCV's V4L2 capture: opens whatever it is given and records every set() in order.
class RecordingCapture : public cv::VideoCapture {
public:
    explicit RecordingCapture(std::vector<std::pair<int, double>>& log) : m_log(log) {}
    bool open(const cv::String& filename, int apiPreference) override {
        m_log.push_back({-1, apiPreference});
        m_opened = filename.rfind("/dev/video", 0) == 0;
        return m_opened;
    }
    bool isOpened() const override { return m_opened; }
    bool set(int propId, double value) override {
        m_log.push_back({propId, value});
        return true;
    }
    double get(int) const override { return 0; }
    void release() override { m_opened = false; }

private:
    std::vector<std::pair<int, double>>& m_log;
    bool m_opened = false;
};

devices::CameraFormatReader Lists(std::vector<CameraFormat> formats) {
    return [formats](const std::string&, int, int) { return formats; };
}

const std::vector<CameraFormat> kFullHdCamera = {
    {FourCc('Y', 'U', 'Y', 'V'), 1920, 1080, {{1, 6}}},
    {FourCc('M', 'J', 'P', 'G'), 1920, 1080, {{1, 30}}},
};

TEST(CameraSource, SetsTheChosenFormatBeforeSizeAndRate) {
    std::vector<std::pair<int, double>> log;
    devices::CameraSource source("/dev/video4", 1920, 1080, 30, std::make_unique<RecordingCapture>(log),
                                 Lists(kFullHdCamera));
    ASSERT_TRUE(source.isOpened());
    const std::vector<std::pair<int, double>> expected = {
        {-1, cv::CAP_V4L2},
        {cv::CAP_PROP_BUFFERSIZE, 1},
        {cv::CAP_PROP_FOURCC, FourCc('M', 'J', 'P', 'G')},
        {cv::CAP_PROP_FRAME_WIDTH, 1920},
        {cv::CAP_PROP_FRAME_HEIGHT, 1080},
        {cv::CAP_PROP_FPS, 30},
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(source.notice(), "");
}

TEST(CameraSource, ACameraTooSlowForTheSettingIsAskedForItsBestRateAndSaysSoOnce) {
    const std::vector<CameraFormat> slow = {{FourCc('Y', 'U', 'Y', 'V'), 1280, 720, {{1, 10}, {2, 15}}}};
    std::vector<std::pair<int, double>> log;
    devices::CameraSource first("/dev/video7", 1280, 720, 30, std::make_unique<RecordingCapture>(log),
                                Lists(slow));
    EXPECT_EQ(log.back(), std::make_pair(int(cv::CAP_PROP_FPS), 10.0));
    EXPECT_EQ(first.notice(), devices::RateShortText(1280, 720, 10, 30));
    // The next examination opens the same camera again: nothing more is said.
    devices::CameraSource second("/dev/video7", 1280, 720, 30, std::make_unique<RecordingCapture>(log),
                                 Lists(slow));
    EXPECT_EQ(second.notice(), "");
}

TEST(CameraSource, NoListedFormatLeavesTheFormatToTheBackEnd) {
    std::vector<std::pair<int, double>> log;
    devices::CameraSource source("/dev/video0", 640, 480, 25, std::make_unique<RecordingCapture>(log),
                                 Lists({}));
    for (const auto& [prop, value] : log) EXPECT_NE(prop, cv::CAP_PROP_FOURCC);
    EXPECT_EQ(log.back(), std::make_pair(int(cv::CAP_PROP_FPS), 25.0));
}

TEST(CameraSource, ANodeThatDoesNotOpenIsNotOpened) {
    std::vector<std::pair<int, double>> log;
    devices::CameraSource source("/nonexistent", 640, 480, 30, std::make_unique<RecordingCapture>(log),
                                 Lists(kFullHdCamera));
    EXPECT_FALSE(source.isOpened());
    EXPECT_EQ(log.size(), 1u);
}

}  // namespace
