// The pictures the player shows against independent decodes of the same clip, and the bound on the
// frames its decoder holds.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "capture/frame_slot.h"
#include "playback/frame_buffer_store.h"
#include "playback/player.h"
#include "playback/player_decoder.h"
#include "playback/player_read_ahead.h"
#include "storage/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kPlayerClipFrames = 40;  // more than three key-frame runs of 12
const cv::Size kSize(176, 144);

// Colour gradients, noise and a moving disc: every colour conversion detail shows in the bytes.
bool WriteColourClip(const std::string& path) {
    cv::VideoWriter writer(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('W', 'M', 'V', '2'), 30, kSize, true);
    if (!writer.isOpened()) return false;
    cv::RNG rng(7);
    for (int n = 0; n < kPlayerClipFrames; ++n) {
        cv::Mat frame(kSize, CV_8UC3);
        for (int y = 0; y < kSize.height; ++y)
            for (int x = 0; x < kSize.width; ++x)
                frame.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x + n), static_cast<uchar>(y * 2),
                                                      static_cast<uchar>((x + y + 5 * n) & 255));
        cv::Mat noise(kSize, CV_8UC3);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 40);
        frame += noise;
        cv::circle(frame, {(n * 7) % kSize.width, 70}, 25, cv::Scalar(30, 200, 90), -1);
        writer.write(frame);
    }
    return true;
}

// Every frame as OpenCV's own reader decodes it.
std::vector<cv::Mat> OpenCvFrames(const std::string& path) {
    std::vector<cv::Mat> frames;
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    cv::Mat frame;
    while (capture.isOpened() && capture.read(frame) && !frame.empty()) frames.push_back(frame.clone());
    return frames;
}

// Every frame as the ffmpeg program converts it to bgr24, read raw through a pipe.
std::vector<cv::Mat> FfmpegFrames(const std::string& path) {
    std::vector<cv::Mat> frames;
    const std::string command =
        "ffmpeg -v error -nostdin -i '" + path + "' -pix_fmt bgr24 -f rawvideo - 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return frames;
    for (;;) {
        cv::Mat frame(kSize, CV_8UC3);
        if (std::fread(frame.data, 1, frame.total() * 3, pipe) != frame.total() * 3) break;
        frames.push_back(frame);
    }
    ::pclose(pipe);
    return frames;
}

double MaxDifference(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) return 1e9;
    double most = 0;
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    cv::minMaxLoc(diff.reshape(1), nullptr, &most);
    return most;
}

class PlayerFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("vistrel_player_frames_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_clip = (m_dir / "0000123421240615103045.wmv").string();
        ASSERT_TRUE(WriteColourClip(m_clip));
        m_reference = OpenCvFrames(m_clip);
        ASSERT_EQ(static_cast<int>(m_reference.size()), kPlayerClipFrames);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
    std::string m_clip;
    std::vector<cv::Mat> m_reference;
};

TEST_F(PlayerFramesTest, PlayedFramesAreByteForByteOpenCvsAndWithinOneLevelOfFfmpegs) {
    // The frames as the window gets them: through the frame slot of a playing player.
    storage::Settings settings;
    playback::PlayerState state;
    std::atomic<bool> stillRequest{false};
    capture::FrameSlot slot;
    std::mutex mutex;
    std::vector<cv::Mat> shown;
    slot.setNotify([&] {
        const cv::Mat frame = slot.latest();
        std::lock_guard lock(mutex);
        shown.push_back(frame.clone());
    });
    playback::PlayerSetup setup;
    setup.settings = &settings;
    setup.state = &state;
    setup.stillRequest = &stillRequest;
    setup.frameSlot = &slot;
    setup.captureExists = [](const std::string& p) { return fs::exists(p); };
    playback::Player player(std::move(setup));
    state.SliderWidth = kPlayerClipFrames;
    player.Load(m_clip);
    ASSERT_TRUE(player.ShowFirstFrame());
    player.Play();
    for (int wait = 0; wait < 500 && (player.running() || player.stats().framesDrawn == 0); ++wait)
        std::this_thread::sleep_for(10ms);
    player.stop();
    player.join();

    std::lock_guard lock(mutex);
    // Frame 0 with the play symbol, the frames played up to the end marker (the last frame is not drawn),
    // and frame 0 again once the player stopped.
    const int played = static_cast<int>(player.stats().framesDrawn);
    ASSERT_EQ(played, kPlayerClipFrames - 1);
    ASSERT_EQ(static_cast<int>(shown.size()), played + 2);
    EXPECT_EQ(MaxDifference(shown[0], m_reference[0]), 0) << "the first frame shown before playing";
    for (int n = 0; n < played; ++n)
        EXPECT_EQ(MaxDifference(shown[1 + n], m_reference[n]), 0) << "played frame " << n;
    EXPECT_EQ(MaxDifference(shown.back(), m_reference[0]), 0) << "the first frame shown after playing";

    // The ffmpeg program's own conversion to bgr24 is the same one; allowed one level of rounding.
    const std::vector<cv::Mat> ffmpeg = FfmpegFrames(m_clip);
    ASSERT_EQ(static_cast<int>(ffmpeg.size()), kPlayerClipFrames);
    for (int n = 0; n < played; ++n) EXPECT_LE(MaxDifference(shown[1 + n], ffmpeg[n]), 1) << "frame " << n;
}

TEST_F(PlayerFramesTest, FramesReachedByJumpsStepsAndTheCacheAreTheFramesOfTheFile) {
    // A cache of four frames, so moves back jump to a key frame.
    playback::PlayerDecoder decoder(4 * static_cast<std::size_t>(kSize.area()) * 3);
    ASSERT_TRUE(decoder.open(m_clip));
    EXPECT_EQ(decoder.frameCount(), kPlayerClipFrames);
    // Forward within reach, back into the cache, back past it, far ahead, to the last frame and onto a
    // key frame.
    const int targets[] = {0, 5, 3, 17, 39, 16, 30, 29, 12, 24, 2, 38, 17};
    for (const int target : targets) {
        cv::Mat frame;
        ASSERT_TRUE(decoder.frameAt(target, frame)) << target;
        EXPECT_EQ(MaxDifference(frame, m_reference[target]), 0) << "frame " << target;
    }
    const playback::PlayerDecoder::Stats stats = decoder.stats();
    EXPECT_GT(stats.seeks, 0);
    EXPECT_GT(stats.forwardSkips, 0);
    EXPECT_GT(stats.cacheHits, 0);
    cv::Mat past;
    EXPECT_FALSE(decoder.frameAt(kPlayerClipFrames, past)) << "no frame after the last";
}

TEST_F(PlayerFramesTest, TheDecoderHoldsNoMoreFramesThanItsCacheAndSpares) {
    const std::size_t frameBytes = static_cast<std::size_t>(kSize.area()) * 3;
    const std::size_t cacheFrames = 5;
    playback::PlayerDecoder decoder(cacheFrames * frameBytes + frameBytes / 2);
    ASSERT_TRUE(decoder.open(m_clip));
    {
        // Playing: the reader decodes ahead while the player holds the frame on screen and the one the
        // window may still paint.
        playback::PlayerReadAhead ahead(decoder);
        ahead.start(0);
        cv::Mat onScreen, painting;
        for (int n = 0; n < kPlayerClipFrames; ++n) {
            playback::PlayerReadAhead::Frame f = ahead.take();
            ASSERT_TRUE(f.ok) << n;
            ASSERT_EQ(MaxDifference(f.frame, m_reference[n]), 0) << "frame " << n;
            painting = onScreen;
            onScreen = f.frame;
        }
        ahead.stop();
    }
    EXPECT_EQ(decoder.cacheFrames(), cacheFrames);
    playback::PlayerDecoder::Stats stats = decoder.stats();
    EXPECT_EQ(stats.peakCachedFrames, static_cast<std::int64_t>(cacheFrames));
    EXPECT_LE(stats.buffersMade, static_cast<std::int64_t>(cacheFrames + playback::PlayerDecoder::kSpareBuffers));
    EXPECT_EQ(stats.unkeptBuffers, 0);
    // The buffers are used again: a second pass over the clip makes none.
    const std::int64_t made = stats.buffersMade;
    for (int n = 0; n < kPlayerClipFrames; ++n) {
        cv::Mat frame;
        ASSERT_TRUE(decoder.frameAt(n, frame));
    }
    EXPECT_EQ(decoder.stats().buffersMade, made);

    // Frames held outside beyond every buffer: decoded into buffers of their own, which are not kept,
    // and the held frames keep their pictures.
    std::vector<cv::Mat> held;
    for (int n = 0; n < kPlayerClipFrames; ++n) {
        cv::Mat frame;
        ASSERT_TRUE(decoder.frameAt(n, frame));
        held.push_back(frame);
    }
    stats = decoder.stats();
    EXPECT_LE(stats.buffersMade, static_cast<std::int64_t>(cacheFrames + playback::PlayerDecoder::kSpareBuffers));
    EXPECT_GT(stats.unkeptBuffers, 0);
    for (int n = 0; n < kPlayerClipFrames; ++n) EXPECT_EQ(MaxDifference(held[n], m_reference[n]), 0) << "held frame " << n;
}

TEST_F(PlayerFramesTest, TheNextDecoderTakesOverTheBuffersOfTheOneBefore) {
    playback::FrameBufferStore& store = playback::FrameBufferStore::Instance();
    store.clear();
    const std::size_t frameBytes = static_cast<std::size_t>(kSize.area()) * 3;
    cv::Mat held;
    std::int64_t made = 0;
    {
        playback::PlayerDecoder first(5 * frameBytes);
        ASSERT_TRUE(first.open(m_clip));
        for (int n = 0; n < kPlayerClipFrames; ++n) {
            cv::Mat frame;
            ASSERT_TRUE(first.frameAt(n, frame));
            if (n == 7) held = frame;  // still on screen when the next clip starts
        }
        made = first.stats().buffersMade;
        ASSERT_GT(made, 2);
    }
    // All but the held one are kept for the next decoder.
    EXPECT_EQ(store.count(), static_cast<std::size_t>(made - 1));

    playback::PlayerDecoder second(5 * frameBytes);
    ASSERT_TRUE(second.open(m_clip));
    for (int n = 0; n < kPlayerClipFrames; ++n) {
        cv::Mat frame;
        ASSERT_TRUE(second.frameAt(n, frame));
        ASSERT_EQ(MaxDifference(frame, m_reference[n]), 0) << "frame " << n;
        ASSERT_NE(frame.data, held.data) << "a held frame was written into";
    }
    EXPECT_EQ(second.stats().buffersReused, made - 1);
    EXPECT_LE(second.stats().buffersMade, 1);
    EXPECT_EQ(MaxDifference(held, m_reference[7]), 0) << "the held frame kept its picture";
}

TEST(FrameBufferStore, KeepsOneFrameSizeUpToItsBound) {
    playback::FrameBufferStore& store = playback::FrameBufferStore::Instance();
    store.clear();
    std::vector<cv::Mat> buffers(5);
    for (cv::Mat& b : buffers) b.create(48, 64, CV_8UC3);
    const cv::Mat elsewhere = buffers[0];  // held outside: never kept, never handed out
    store.keep(buffers, 3);
    EXPECT_TRUE(buffers.empty());
    EXPECT_EQ(store.count(), 3u);
    EXPECT_TRUE(store.take(48, 32).empty()) << "no buffer of another size";
    const cv::Mat taken = store.take(48, 64);
    ASSERT_FALSE(taken.empty());
    EXPECT_NE(taken.data, elsewhere.data);
    EXPECT_EQ(store.count(), 2u);
    // Buffers of a new size replace those of the old one.
    std::vector<cv::Mat> larger(1);
    larger[0].create(96, 128, CV_8UC3);
    store.keep(larger, 3);
    EXPECT_EQ(store.count(), 1u);
    EXPECT_TRUE(store.take(48, 64).empty());
    EXPECT_FALSE(store.take(96, 128).empty());
    store.clear();
}

}  // namespace
