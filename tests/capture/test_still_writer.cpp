#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "capture/still_writer.h"

namespace {

namespace fs = std::filesystem;

class StillWriterTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vistrel-stills-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(StillWriterTest, CreatesAMissingYearFolder) {
    // Past New Year the new year's folder does not exist yet; the still must not be lost.
    const auto path = (m_dir / "save" / "2125" / "0000123421250101000001.jpg").string();
    cv::Mat frame(120, 160, CV_8UC3, cv::Scalar(10, 200, 30));
    ASSERT_TRUE(capture::StillWriter::WriteStill(path, frame));
    const cv::Mat back = cv::imread(path);
    ASSERT_EQ(back.size(), frame.size());
    EXPECT_NEAR(cv::mean(back)[1], 200.0, 3.0);
}

TEST_F(StillWriterTest, ReportsAStillThatCannotBeWritten) {
    // The "year folder" is a plain file: nothing can be written below it.
    std::ofstream(m_dir / "2024") << "x";
    EXPECT_FALSE(
        capture::StillWriter::WriteStill((m_dir / "2024" / "a.jpg").string(), cv::Mat(8, 8, CV_8UC3)));
}

TEST_F(StillWriterTest, EveryQueuedStillIsWrittenBeforeFinishReturns) {
    std::mutex mutex;
    std::vector<std::tuple<std::string, int, bool>> filed;
    capture::StillWriter writer([&](const std::string& path, int id, bool written) {
        std::lock_guard lock(mutex);
        filed.emplace_back(path, id, written);
    });
    std::ofstream(m_dir / "blocked") << "x";
    const cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(1, 2, 3));
    for (int i = 0; i < 5; ++i)
        writer.save((m_dir / ("s" + std::to_string(i) + ".jpg")).string(), 1000 + i, frame);
    writer.save((m_dir / "blocked" / "x.jpg").string(), 7, frame);
    writer.finish();
    ASSERT_EQ(filed.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(std::get<1>(filed[i]), 1000 + i);
        EXPECT_TRUE(std::get<2>(filed[i]));
        EXPECT_TRUE(fs::is_regular_file(std::get<0>(filed[i])));
    }
    EXPECT_FALSE(std::get<2>(filed[5]));
    // The writer starts again after finishing.
    writer.save((m_dir / "again.jpg").string(), 1, frame);
    writer.finish();
    EXPECT_TRUE(fs::is_regular_file(m_dir / "again.jpg"));
}

}  // namespace
