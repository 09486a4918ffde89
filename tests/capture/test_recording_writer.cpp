#include <sys/resource.h>
#include <unistd.h>

#include <stdio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "capture/recording_writer.h"
#include "yuv_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RecordingWriterTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vistrel-recording-writer-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

// What a command printed on its standard output.
std::string Output(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// What ffprobe says of a clip's video stream: codec, tag, size, pixel format, rate and frames decoded.
std::string Probe(const fs::path& clip) {
    return Output(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=codec_name,codec_tag_string,width,height,pix_fmt,r_frame_rate,avg_frame_rate,nb_read_frames "
        "-of csv=p=0 '" +
        clip.string() + "'");
}

// Frame `n` of a clip as ffmpeg decodes it, in BGR.
cv::Mat DecodedFrame(const fs::path& clip, int n, cv::Size size) {
    const std::string raw = Output("ffmpeg -v error -i '" + clip.string() + "' -vf 'select=eq(n\\," +
                                   std::to_string(n) + ")' -frames:v 1 -f rawvideo -pix_fmt bgr24 -");
    if (raw.size() != static_cast<std::size_t>(size.area()) * 3) return {};
    return cv::Mat(size, CV_8UC3, const_cast<char*>(raw.data())).clone();
}

// A grey picture with an orange block whose left edge moves a pixel each frame.
constexpr int kBlockLeft = 40, kBlockTop = 32, kBlockSize = 48;
const cv::Scalar kGrey(128, 128, 128), kOrange(30, 140, 230);
cv::Mat BlockPicture(cv::Size size, int n) {
    cv::Mat frame(size, CV_8UC3, kGrey);
    cv::rectangle(frame, cv::Rect(kBlockLeft + n, kBlockTop, kBlockSize, kBlockSize), kOrange, cv::FILLED);
    return frame;
}

bool Near(const cv::Vec3b& pixel, const cv::Scalar& colour, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - static_cast<int>(colour[c])) > tolerance) return false;
    return true;
}

struct ClipRow {
    const char* sentence;
    cv::Size size;
    double fps;
    int frames;
    const char* probed;  // what ffprobe says of it
};

void PrintTo(const ClipRow& row, std::ostream* out) {
    *out << row.sentence;
}

class RecordingClip : public RecordingWriterTest, public testing::WithParamInterface<ClipRow> {};

// The file is what OpenCV's writer made of the same frames, to ffprobe as to the eye: the live frames, in
// yuv420p as the program converts BGR pictures, are encoded as they are.
TEST_P(RecordingClip, IsTheClipOpenCVsWriterMade) {
    const ClipRow& row = GetParam();
    const fs::path recorded = m_dir / "recorded.wmv", reference = m_dir / "reference.wmv";
    {
        capture::RecordingWriter writer;
        ASSERT_TRUE(writer.open(recorded.string(), row.fps, row.size));
        // Every frame freshly drawn, the second written three times.
        for (int n = 0; n < row.frames - 2; ++n)
            writer.write(capture_test::ToYuv(BlockPicture(row.size, n)), n == 1 ? 3 : 1);
        writer.close();
        EXPECT_FALSE(writer.failed());
        EXPECT_EQ(writer.framesWritten(), row.frames);
    }
    {
        cv::VideoWriter writer(reference.string(), cv::VideoWriter::fourcc('W', 'M', 'V', '2'), row.fps, row.size,
                               true);
        ASSERT_TRUE(writer.isOpened());
        for (int n = 0; n < row.frames - 2; ++n)
            for (int k = 0; k < (n == 1 ? 3 : 1); ++k) writer.write(BlockPicture(row.size, n));
    }
    const std::string probed = Probe(recorded);
    EXPECT_EQ(probed, row.probed) << row.sentence;
    EXPECT_EQ(probed, Probe(reference)) << row.sentence;

    // The last frame decodes to its picture: the block where it was drawn, in its colour, on grey.
    const cv::Size even(row.size.width & ~1, row.size.height & ~1);
    const int last = row.frames - 3;
    const cv::Mat picture = DecodedFrame(recorded, row.frames - 1, even);
    ASSERT_FALSE(picture.empty()) << row.sentence;
    const int left = kBlockLeft + last;
    EXPECT_TRUE(Near(picture.at<cv::Vec3b>(kBlockTop + kBlockSize / 2, left + kBlockSize / 2), kOrange, 8));
    EXPECT_TRUE(Near(picture.at<cv::Vec3b>(kBlockTop + 4, left + 4), kOrange, 8));
    EXPECT_TRUE(Near(picture.at<cv::Vec3b>(kBlockTop + 4, left - 5), kGrey, 8));
    EXPECT_TRUE(Near(picture.at<cv::Vec3b>(even.height - 2, even.width - 2), kGrey, 8));
    // And to the very pixel what OpenCV's writer made of it.
    const cv::Mat made = DecodedFrame(reference, row.frames - 1, even);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(cv::norm(picture, made, cv::NORM_INF), 0.0) << row.sentence;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RecordingClip,
    testing::Values(ClipRow{"a capture at 30 fps", {320, 240}, 30.0, 24, "wmv2,WMV2,320,240,yuv420p,30/1,30/1,24\n"},
                    ClipRow{"a capture at 15 fps", {352, 288}, 15.0, 12, "wmv2,WMV2,352,288,yuv420p,15/1,15/1,12\n"},
                    ClipRow{"an odd capture size loses its last column and row", {161, 121}, 25.0, 12,
                            "wmv2,WMV2,160,120,yuv420p,25/1,25/1,12\n"}));

// A frame that says which it is in its first luma sample.
media::YuvFrame Numbered(int n) {
    media::YuvFrame frame(32, 32);
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < frame.planeHeight(plane); ++y)
            for (int x = 0; x < frame.planeWidth(plane); ++x)
                frame.data(plane)[y * frame.stride(plane) + x] = static_cast<std::uint8_t>(plane == 0 ? 16 + n : 128);
    return frame;
}

TEST_F(RecordingWriterTest, AFullQueueHoldsTheLoopAndLosesNothing) {
    // The encoder is held on the first frame it takes; the loop's side hands over ten frames, the
    // fourth to be written three times.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<int> encoded;
    capture::RecordingWriter writer([&](const media::YuvFrame& frame) {
        std::unique_lock lock(mutex);
        encoded.push_back(frame.data(0)[0] - 16);
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    const std::string path = (m_dir / "a.wmv").string();
    ASSERT_TRUE(writer.open(path, 30.0, {32, 32}));

    std::atomic<int> handedOver{0};
    std::thread loop([&] {
        for (int n = 1; n <= 10; ++n) {
            writer.write(Numbered(n), n == 4 ? 3 : 1);
            ++handedOver;
        }
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !encoded.empty(); });
    }
    // One frame in the encoder and four queued: the loop's sixth hand-over waits for room. Give a loop
    // that would not wait ample time to run past it.
    const int room = 1 + static_cast<int>(capture::RecordingWriter::kQueueDepth);
    for (int i = 0; i < 1000 && handedOver.load() < room; ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(handedOver.load(), room);

    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    loop.join();
    writer.close();

    EXPECT_FALSE(writer.failed());
    EXPECT_EQ(writer.framesWritten(), 12);
    EXPECT_EQ(encoded, (std::vector<int>{1, 2, 3, 4, 4, 4, 5, 6, 7, 8, 9, 10})) << "every frame, in order";
    // The file holds them all (one frame per 33 ms, so the container keeps each).
    cv::VideoCapture in(path);
    int count = 0;
    for (cv::Mat frame; in.read(frame);) ++count;
    EXPECT_EQ(count, 12);
}

// A file that takes no more than a limit, on a disk with room to spare: only the failed write tells.
TEST_F(RecordingWriterTest, AWriteTheFileRefusesIsTold) {
    const cv::Size size(320, 240);
    capture::RecordingWriter writer;
    ASSERT_TRUE(writer.open((m_dir / "limited.wmv").string(), 30.0, size));
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    limited.rlim_cur = 300 * 1024;  // one write of the writer's, not two
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    for (int n = 0; n < 60; ++n) {
        cv::Mat frame(size, CV_8UC3);
        cv::randu(frame, 0, 255);
        writer.write(capture_test::ToYuv(frame), 1);
    }
    writer.close();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(writer.failed());
    EXPECT_EQ(writer.framesWritten(), 60) << "encoding went on";
    EXPECT_GT(fs::file_size(m_dir / "limited.wmv"), 0u) << "what reached the file is there";
}

}  // namespace
