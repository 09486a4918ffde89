// Reused frame buffers: a buffer somebody still holds is never written into again, and what the program
// writes (stills, recordings) is exactly what it wrote with a fresh buffer for every frame.

#include <unistd.h>

#include <stdio.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "capture/yuv_stamp.h"
#include "capture/frame_pool.h"
#include "capture/recording_writer.h"
#include "capture/still_writer.h"
#include "capture_session_fixture.h"
#include "pixel_checks.h"
#include "devices/pattern_source.h"
#include "storage/capture_names.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using capture_test::CaptureSessionTest;
using capture_test::SamePixels;
using capture_test::WaitUntil;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FramePool, ABufferComesBackOnlyOnceNobodyElseHoldsIt) {
    const cv::Size size(64, 48);
    capture::FramePool pool(3);
    cv::Mat first = pool.take(size, CV_8UC3);
    const uchar* firstData = first.data;
    first.setTo(cv::Scalar(1, 2, 3));

    // Still held (the slot, the encoder's queue, a still): another buffer is handed out.
    cv::Mat held = first;
    first.release();
    cv::Mat second = pool.take(size, CV_8UC3);
    EXPECT_NE(second.data, firstData);
    second.setTo(cv::Scalar(9, 9, 9));
    EXPECT_TRUE(SamePixels(held, cv::Mat(size, CV_8UC3, cv::Scalar(1, 2, 3))));

    // Let go everywhere: the same memory is filled again, not a new frame.
    held.release();
    second.release();
    cv::Mat again = pool.take(size, CV_8UC3);
    cv::Mat againToo = pool.take(size, CV_8UC3);
    EXPECT_TRUE(again.data == firstData || againToo.data == firstData);
}

TEST(FramePool, WhenEveryBufferIsBusyAFreshFrameIsMadeAndNoneIsShared) {
    const cv::Size size(32, 32);
    capture::FramePool pool(2);
    std::vector<cv::Mat> held;
    for (int i = 0; i < 5; ++i) {
        held.push_back(pool.take(size, CV_8UC3));
        held.back().setTo(cv::Scalar(i, i, i));
    }
    EXPECT_EQ(pool.pooled(), 2u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(SamePixels(held[i], cv::Mat(size, CV_8UC3, cv::Scalar(i, i, i)))) << "frame " << i;
        for (int j = 0; j < i; ++j) EXPECT_NE(held[i].data, held[j].data);
    }
    // A frame of another size never comes from a buffer of the old one.
    const cv::Mat other = pool.take(cv::Size(16, 8), CV_8UC3);
    EXPECT_EQ(other.size(), cv::Size(16, 8));
    EXPECT_EQ(other.type(), CV_8UC3);
}

// The capture loop with a camera that fills the buffer it is given (as a V4L2 camera does), frame n
// recognisable by its colour.
cv::Mat CameraPicture(cv::Size size, int n) {
    cv::Mat picture(size, CV_8UC3, cv::Scalar(40 + (n * 7) % 180, 200 - (n * 3) % 150, 90));
    cv::circle(picture, cv::Point(size.width / 2, size.height / 2), size.height / 4,
               cv::Scalar(255 - n % 200, n % 250, 30), cv::FILLED);
    return picture;
}

using CaptureBuffersTest = CaptureSessionTest;

TEST_F(CaptureBuffersTest, FramesHandedOnAreNeverOverwrittenAndStillsAreWhatAFreshFrameGives) {
    const cv::Size size(160, 120);
    capture::CaptureSession session(setup(Scripted([size](int n, cv::Mat& frame) {
        CameraPicture(size, n).copyTo(frame);
        return true;
    })));
    session.start();
    ASSERT_TRUE(WaitUntil([&] { return m_slot.sequence() >= 3; }));

    // The window keeps the frame it took for a while; the loop goes on over several frames meanwhile.
    std::vector<std::pair<cv::Mat, cv::Mat>> kept;  // the frame's buffer as taken, and its copy at that time
    for (int i = 0; i < 4; ++i) {
        const media::YuvFrame frame = m_slot.latestYuv();
        ASSERT_FALSE(frame.empty());
        kept.emplace_back(frame.buffer(), frame.buffer().clone());
        std::this_thread::sleep_for(120ms);
    }
    m_state.StillRequest = true;
    ASSERT_TRUE(WaitUntil([&] { return session.stats().stillsSaved >= 1; }));
    std::this_thread::sleep_for(150ms);
    session.stop();
    session.join();

    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_TRUE(SamePixels(kept[i].first, kept[i].second)) << "frame kept by the window " << i << " changed";

    // The still is byte for byte the JPEG of a freshly made camera frame with the same stamp, painted into
    // its yuv420p planes as the loop paints it.
    std::vector<fs::path> stills;
    for (const auto& entry : fs::recursive_directory_iterator(m_dir / "save"))
        if (entry.path().extension() == ".jpg") stills.push_back(entry.path());
    ASSERT_EQ(stills.size(), 1u);
    const std::optional<storage::CaptureName> name = storage::ParseCaptureName(
        (stills[0].parent_path().filename() / stills[0].filename()).string());
    ASSERT_TRUE(name) << stills[0];
    const std::string written = FileBytes(stills[0]);
    const int frames = static_cast<int>(m_slot.sequence());
    int matches = 0;
    for (int n = 0; n < frames + 2; ++n) {
        media::YuvFrame expected = capture_test::ToYuv(CameraPicture(size, n));
        capture::YuvStamp stamp;
        ASSERT_TRUE(stamp.paint(expected, name->time, 1234));
        const fs::path path = m_dir / ("expected-" + std::to_string(n) + ".jpg");
        ASSERT_TRUE(capture::StillWriter::WriteStill(path.string(), expected));
        matches += FileBytes(path) == written;
    }
    EXPECT_EQ(matches, 1) << "the still is not the JPEG of exactly one camera frame";
}

// What ffprobe says of a clip's video stream, in the order asked.
std::string ProbeStream(const fs::path& path) {
    const std::string command =
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=codec_name,codec_tag_string,time_base,width,height,pix_fmt,nb_read_frames -of csv=p=0 '" +
        path.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
    return out;
}

TEST(RecordingBuffers, ARecordingFromReusedBuffersDecodesToTheFramesOfAFreshFrameEncoder) {
    const fs::path dir = fs::temp_directory_path() / ("vistrel-capture-buffers-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const cv::Size size(320, 240);
    const int times[] = {1, 1, 2, 1, 3, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    devices::PatternSource pattern(size.width, size.height, 30);

    // The loop's way: a few pooled buffers, each filled again once the encoder let go of it.
    {
        capture::FramePool pool(3);
        capture::RecordingWriter recording;
        ASSERT_TRUE(recording.open((dir / "pooled.wmv").string(), 30.0, size));
        cv::Mat picture;
        for (int i = 0; i < static_cast<int>(std::size(times)); ++i) {
            media::YuvFrame frame = pool.takeYuv(size);
            pattern.render(i, picture);
            ASSERT_TRUE(capture_test::ToYuv(picture, frame));
            recording.write(frame, times[i]);
        }
        recording.close();
        EXPECT_FALSE(recording.failed());
        EXPECT_LE(pool.pooled(), 3u);
    }
    // OpenCV's writer on its own, every frame freshly drawn.
    {
        cv::VideoWriter plain((dir / "plain.wmv").string(), cv::VideoWriter::fourcc('W', 'M', 'V', '2'), 30.0,
                              size, true);
        ASSERT_TRUE(plain.isOpened());
        for (int i = 0; i < static_cast<int>(std::size(times)); ++i) {
            cv::Mat frame;
            pattern.render(i, frame);
            for (int k = 0; k < times[i]; ++k) plain.write(frame);
        }
    }

    int total = 0;
    for (int t : times) total += t;
    const std::string probed = ProbeStream(dir / "pooled.wmv");
    EXPECT_EQ(probed, "wmv2,WMV2,320,240,yuv420p,1/1000," + std::to_string(total) + "\n");
    EXPECT_EQ(probed, ProbeStream(dir / "plain.wmv"));

    cv::VideoCapture pooled((dir / "pooled.wmv").string()), plain((dir / "plain.wmv").string());
    int compared = 0;
    cv::Mat a, b;
    while (pooled.read(a)) {
        ASSERT_TRUE(plain.read(b)) << "the plain recording ends at frame " << compared;
        EXPECT_TRUE(SamePixels(a, b)) << "frame " << compared;
        ++compared;
    }
    EXPECT_FALSE(plain.read(b));
    EXPECT_EQ(compared, total);
    fs::remove_all(dir);
}

}  // namespace
