/*
 * Checks a video file used in place of a camera. The tests put files into a temporary directory
 * and open them through OpenFrameSource with an option made from the path. Clips written with
 * numbered frames show by their numbers which frame each read returned. A file that is missing or
 * holds no video must give a null source.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include "devices/frame_source.h"
#include "playback/clip_support.h"

namespace {

class FileSourceTest : public testing::Test {
protected:
    clips::TempDir m_dir;
};

struct ClipKind {
    const char* name;
    int fourcc;
    double fps;
};

TEST_F(FileSourceTest, PlaysInALoopAtItsOwnRateAndSize) {
    // Motion JPEG as a camera's own clip would be, and "WMV2" as the program records.
    const ClipKind kinds[] = {{"clip.avi", cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 100.0},
                              {"clip.wmv", cv::VideoWriter::fourcc('W', 'M', 'V', '2'), 50.0}};
    const cv::Size size(96, 64);
    for (const ClipKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = m_dir.path() + kind.name;
        {
            // The inner scope destroys the writer, which finishes the file, before the source
            // opens it.
            cv::VideoWriter writer(path, cv::CAP_FFMPEG, kind.fourcc, kind.fps, size);
            ASSERT_TRUE(writer.isOpened());
            for (int n = 0; n < 3; ++n) writer.write(clips::NumberedFrame(n, size));
        }
        // The request, 640 x 480 at 30, fits neither clip, so the checks below would fail if it
        // replaced the file's own values.
        auto source = devices::OpenFrameSource(devices::CameraSourceOption::FromText(path), 0, 640, 480, 30);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->fps(), kind.fps);
        EXPECT_EQ(source->size(), size) << "a file keeps its own size";
        std::vector<int> numbers;
        // Seven reads of a three-frame clip pass its end twice: 0 1 2, 0 1 2, 0.
        for (int i = 0; i < 7; ++i) {
            media::YuvFrame frame;
            ASSERT_TRUE(source->read(frame)) << "read " << i;
            ASSERT_EQ(frame.size(), size);
            cv::Mat bgr;
            ASSERT_TRUE(media::YuvToBgr(frame, bgr));
            numbers.push_back(clips::FrameNumber(bgr));
        }
        EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 0, 1, 2, 0})) << "after the last frame the first comes again";
        source->release();
        EXPECT_FALSE(source->isOpened());
    }
}

TEST_F(FileSourceTest, FileThatCannotBeDecodedIsNoCamera) {
    const auto path = m_dir.path() + "not_a_video.avi";
    std::ofstream(path) << "this is text, not a video";
    EXPECT_EQ(devices::OpenFrameSource(devices::CameraSourceOption::FromText(path), 0, 640, 480, 30), nullptr);
    EXPECT_EQ(devices::OpenFrameSource(devices::CameraSourceOption::FromText(m_dir.path() + "missing.avi"), 0,
                                       640, 480, 30),
              nullptr);
}

}  // namespace
