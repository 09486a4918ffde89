#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include "devices/frame_source.h"

namespace {

class FileSourceTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir =
            std::filesystem::temp_directory_path() / ("vistrel-file-source-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string writeClip(int frames) {
        const std::string path = (m_dir / "clip.avi").string();
        cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 100.0, cv::Size(64, 48));
        for (int i = 0; i < frames; ++i) writer << cv::Mat(48, 64, CV_8UC3, cv::Scalar(i * 20, 0, 0));
        return path;
    }

    std::filesystem::path m_dir;
};

TEST_F(FileSourceTest, PlaysInALoopAtItsOwnRate) {
    auto source =
        devices::OpenFrameSource(devices::CameraSourceOption::FromText(writeClip(3)), 0, 640, 480, 30);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->fps(), 100.0);
    std::vector<double> blue;
    for (int i = 0; i < 7; ++i) {
        cv::Mat frame;
        ASSERT_TRUE(source->read(frame)) << "read " << i;
        EXPECT_EQ(frame.size(), cv::Size(64, 48)) << "a file keeps its own size";
        blue.push_back(cv::mean(frame)[0]);
    }
    EXPECT_NEAR(blue[3], blue[0], 4.0) << "after the last frame the first comes again";
    EXPECT_GT(blue[2], blue[0] + 20);
}

TEST_F(FileSourceTest, FileThatCannotBeDecodedIsNoCamera) {
    const auto path = (m_dir / "not_a_video.avi").string();
    std::ofstream(path) << "this is text, not a video";
    EXPECT_EQ(devices::OpenFrameSource(devices::CameraSourceOption::FromText(path), 0, 640, 480, 30),
              nullptr);
    EXPECT_EQ(devices::OpenFrameSource(
                  devices::CameraSourceOption::FromText((m_dir / "missing.avi").string()), 0, 640, 480, 30),
              nullptr);
}

}  // namespace
