#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include "capture/recording_writer.h"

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

// A frame that says which it is in its first pixel.
cv::Mat Numbered(int n) {
    return cv::Mat(32, 32, CV_8UC3, cv::Scalar(n, 0, 0));
}

TEST_F(RecordingWriterTest, AFullQueueHoldsTheLoopAndLosesNothing) {
    // The encoder is held on the first frame it takes; the loop's side hands over ten frames, the
    // fourth to be written three times.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<int> encoded;
    capture::RecordingWriter writer([&](const cv::Mat& frame) {
        std::unique_lock lock(mutex);
        encoded.push_back(frame.at<cv::Vec3b>(0, 0)[0]);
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

}  // namespace
