#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "capture/still_writer.h"
#include "devices/pattern_source.h"
#include "media/jpeg_codec.h"
#include "storage/partial_name.h"
#include "yuv_support.h"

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
    const media::YuvFrame frame = capture_test::ToYuv(cv::Mat(480, 640, CV_8UC3, cv::Scalar(1, 2, 3)));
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

// A live frame's still is encoded from its yuv420p planes, widened from video range to JPEG's full range:
// decoded, it is the still its BGR picture gave when stills were encoded from BGR.
TEST_F(StillWriterTest, ALiveFramesStillIsTheStillItsBgrPictureGave) {
    const cv::Size sizes[] = {{640, 480}, {1280, 720}, {322, 241}};
    for (const cv::Size size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        devices::PatternSource pattern(size.width, size.height, 30);
        cv::Mat picture;
        pattern.render(12, picture);
        media::YuvFrame frame;
        ASSERT_TRUE(capture_test::ToYuv(picture, frame));

        const std::string live = (m_dir / "live.jpg").string(), bgr = (m_dir / "bgr.jpg").string();
        ASSERT_TRUE(capture::StillWriter::WriteStill(live, frame));
        ASSERT_TRUE(capture::StillWriter::WriteStill(bgr, picture));
        const cv::Mat fromLive = cv::imread(live), fromBgr = cv::imread(bgr);
        ASSERT_EQ(fromLive.size(), size);
        ASSERT_EQ(fromBgr.size(), size);
        EXPECT_GE(cv::PSNR(fromLive, fromBgr), 45.0);
        // The same quality: about the same number of bytes for the same picture.
        const double ratio = static_cast<double>(fs::file_size(live)) / static_cast<double>(fs::file_size(bgr));
        EXPECT_GT(ratio, 0.85);
        EXPECT_LT(ratio, 1.15);
    }
}

// A link planted where the still is written, at its partial name or at its own, is removed, never written
// through: the file outside stays as it was (or is not created), and the still is a regular JPEG.
TEST_F(StillWriterTest, ALinkAtAStillsNamesIsNeverWrittenThrough) {
    struct Row {
        const char* name;
        bool atPartialName;  // else at the still's own name
        bool dangling;
    };
    const Row rows[] = {
        {"a link to a file outside at the partial name", true, false},
        {"a link to a name outside at the partial name", true, true},
        {"a link to a file outside at the still's name", false, false},
        {"a link to a name outside at the still's name", false, true},
    };
    const std::string victim = (m_dir / "outside" / "victim.txt").string();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "outside");
        fs::create_directories(m_dir / "save" / "2024");
        if (!row.dangling) std::ofstream(victim) << "another program's file";
        const std::string still = (m_dir / "save" / "2024" / "0000123420240615103045.jpg").string();
        const std::string at = row.atPartialName ? storage::PartialPathFor(still, "") : still;
        fs::create_symlink(victim, at);
        ASSERT_TRUE(
            capture::StillWriter::WriteStill(still, cv::Mat(120, 160, CV_8UC3, cv::Scalar(10, 200, 30))));
        if (row.dangling) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(victim)));
        } else {
            std::ifstream in(victim);
            const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(kept, "another program's file");
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(still)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(storage::PartialPathFor(still, ""))));
        EXPECT_NEAR(cv::mean(cv::imread(still))[1], 200.0, 3.0);
    }
}

}  // namespace
