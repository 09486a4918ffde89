#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "capture/capture_session.h"
#include "capture/recording_schedule.h"
#include "capture_session_fixture.h"
#include "storage/capture_names.h"
#include "storage/file_index.h"
#include "storage/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using capture::CaptureMessage;
using capture_test::CaptureSessionTest;
using capture_test::Picture;
using capture_test::ReadBack;
using capture_test::ScriptedSource;

TEST_F(CaptureSessionTest, PatternExaminationRecordsAndSavesStills) {
    m_index.SetSaveFolder(m_saveFolder);
    capture::CaptureSession session(setup());
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.start());
    EXPECT_FALSE(session.start()) << "one capture thread at a time";
    std::this_thread::sleep_for(300ms);
    m_state.StillRequest = true;  // first still
    std::this_thread::sleep_for(300ms);
    m_state.StillRequest = true;  // within a second of it: dropped
    std::this_thread::sleep_for(900ms);
    m_state.StillRequest = true;  // 1.2 s after the first: saved
    std::this_thread::sleep_for(300ms);
    session.stop();
    session.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_ended, 1);
    EXPECT_FALSE(m_state.CaptureThread.load());
    EXPECT_FALSE(session.running());

    // The temporary recording: year + 100 in its name, in the real year's folder, readable at 160x120.
    const std::string recording = m_state.recordingFile();
    ASSERT_TRUE(storage::CaptureExists(recording)) << recording;
    EXPECT_TRUE(storage::IsTemporaryName(recording));
    EXPECT_EQ(recording.substr(recording.size() - 4), ".wmv");
    EXPECT_EQ(recording.find(m_saveFolder), 0u);
    const auto [frames, size] = ReadBack(recording);
    EXPECT_EQ(size, cv::Size(160, 120));
    EXPECT_GE(frames, static_cast<int>(seconds * 30 * 0.85)) << seconds << " s";
    EXPECT_LE(frames, static_cast<int>(seconds * 30) + 2) << seconds << " s";

    // Two stills, on disk and in the data file, named for the patient.
    const auto stats = session.stats();
    EXPECT_EQ(stats.stillsSaved, 2);
    EXPECT_EQ(m_listDirty, 2);
    const auto listed = m_index.Snapshot().idFileList;
    ASSERT_EQ(listed.size(), 2u);
    for (const auto& rel : listed) {
        EXPECT_EQ(rel.size(), 31u) << rel;
        EXPECT_EQ(storage::IdOfRelativePath(rel), 1234);
        EXPECT_FALSE(storage::IsTemporaryName(rel));
        const cv::Mat still = cv::imread(m_saveFolder + rel);
        ASSERT_EQ(still.size(), cv::Size(160, 120)) << rel;
        EXPECT_GT(cv::mean(still(cv::Rect(0, 1, 140, 2)))[0], 200) << "the stamp's ID box is in the still";
    }

    // The window got stamped frames at the camera's rate.
    EXPECT_GE(static_cast<double>(m_slot.sequence()), seconds * 30 * 0.85);
    const cv::Mat shown = m_slot.latest();
    ASSERT_EQ(shown.size(), cv::Size(160, 120));
    // The stamp is in the frame's yuv420p planes: its corner pixel shares its chroma with the box's
    // smoothed edge, white within a few levels.
    for (int channel = 0; channel < 3; ++channel) EXPECT_GE(shown.at<cv::Vec3b>(1, 1)[channel], 240);
}

TEST_F(CaptureSessionTest, StopRightAfterStartEndsTheLoopWithAClosedRecording) {
    capture::CaptureSession session(setup());
    ASSERT_TRUE(session.start());
    session.stop();
    session.join();
    EXPECT_EQ(m_ended, 1);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_GE(ReadBack(m_state.recordingFile()).first, 1);
    // It can be started again (a camera change restarts the loop).
    ASSERT_TRUE(session.start());
    std::this_thread::sleep_for(100ms);
    session.stop();
    session.join();
    EXPECT_EQ(m_ended, 2);
}

struct FailureRow {
    const char* sentence;
    const char* cameraNumber;
    bool cameraOpens;
    bool firstFrame;
    bool saveFolderUnwritable;
    CaptureMessage kind;
    const char* text;
    const char* cameraNumberAfter;
};

class CaptureFailures : public CaptureSessionTest, public testing::WithParamInterface<FailureRow> {};

TEST_P(CaptureFailures, EndTheLoopWithTheirMessage) {
    const FailureRow& row = GetParam();
    m_settings.Set(storage::kCameraNumber, row.cameraNumber);
    if (row.saveFolderUnwritable) {
        std::ofstream(m_dir / "file") << "x";
        m_settings.Set(storage::kSaveFolder, (m_dir / "file").string() + "/");
    }
    capture::FrameSourceOpener opener;
    if (!row.cameraOpens)
        opener = [](int, int, int, int) { return std::unique_ptr<devices::FrameSource>(); };
    else
        opener = Scripted([&](int, cv::Mat& f) {
            if (row.firstFrame) f = Picture({160, 120}, 0);
            return row.firstFrame;
        });
    capture::CaptureSession session(setup(opener));
    ASSERT_TRUE(session.start());
    session.join();
    ASSERT_EQ(m_messages.size(), 1u) << row.sentence;
    EXPECT_EQ(m_messages[0].first, row.kind) << row.sentence;
    EXPECT_EQ(m_messages[0].second, row.text) << row.sentence;
    EXPECT_EQ(m_settings.Get(storage::kCameraNumber), row.cameraNumberAfter) << row.sentence;
    EXPECT_EQ(m_ended, 1) << row.sentence;
    EXPECT_FALSE(m_state.CaptureThread.load()) << row.sentence;
    EXPECT_EQ(m_slot.sequence(), 0u) << "no live picture follows: " << row.sentence;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CaptureFailures,
    testing::Values(FailureRow{"no camera at number 0", "0", false, false, false, CaptureMessage::kNoCamera,
                               "no camera!!", "0"},
                    FailureRow{"camera 3 with fewer cameras attached", "3", false, false, false,
                               CaptureMessage::kCameraMissing,
                               "Camera Number: 3 doesn't exist\n\nCamera Number -> 0", "0"},
                    FailureRow{"a camera that gives no first frame", "0", true, false, false,
                               CaptureMessage::kFirstFrameMissing, "Failed to read first frame.", "0"},
                    FailureRow{"a save folder where no recording can be created", "1", true, true, true,
                               CaptureMessage::kWriterFailed, "Failed to open VideoWriter.", "1"}));

TEST_F(CaptureSessionTest, CameraThatDisappearsKeepsTheLastPictureAndTheRecordingsTime) {
    std::atomic<bool> gone{false};
    // Ten frames, then every read fails at once, as a camera pulled from its socket.
    capture::CaptureSession session(setup(Scripted([&](int n, cv::Mat& f) {
        if (n >= 10) {
            gone = true;
            return false;
        }
        f = Picture({160, 120}, 150);
        return true;
    })));
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.start());
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(gone.load());
    const auto seenBefore = m_slot.sequence();
    m_state.StillRequest = true;
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(m_slot.sequence(), seenBefore) << "the last good frame is still shown, freshly stamped";
    session.stop();
    session.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    EXPECT_TRUE(m_messages.empty());
    const auto stats = session.stats();
    EXPECT_GT(stats.failedReads, 0);
    EXPECT_EQ(stats.stillsSaved, 1) << "a still of the last picture";
    const cv::Mat shown = m_slot.latest();
    // The camera's picture travels in yuv420p: a flat colour comes back within a few levels.
    EXPECT_NEAR(shown.at<cv::Vec3b>(60, 80)[0], 150, 4) << "the picture is the last good frame";
    EXPECT_LT(stats.turns, static_cast<std::int64_t>(seconds * 30 * 2)) << "the loop does not spin";
    const auto [frames, size] = ReadBack(m_state.recordingFile());
    EXPECT_GE(frames, static_cast<int>(seconds * 30 * 0.85));
}

// A camera that opened but cannot keep the configured rate says so once; the examination goes on.
TEST_F(CaptureSessionTest, SourceNoticeIsToldOnceAndCaptureGoesOn) {
    const std::string notice = "The camera gives 160x120 at only 6 frames per second (setting: 30).";
    capture::CaptureSession session(setup([&](int, int, int, int) {
        auto source = std::make_unique<capture_test::ScriptedSource>(
            [](int n, cv::Mat& f) {
                f = Picture({160, 120}, n);
                return true;
            },
            30);
        source->m_notice = notice;
        return source;
    }));
    ASSERT_TRUE(session.start());
    std::this_thread::sleep_for(600ms);
    session.stop();
    session.join();

    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].first, CaptureMessage::kSourceNotice);
    EXPECT_EQ(messages()[0].second, notice);
    EXPECT_GT(session.stats().framesPublished, 5);
    EXPECT_GT(ReadBack(m_state.recordingFile()).first, 5) << "the recording goes on";
}

TEST_F(CaptureSessionTest, FramesOfAnotherSizeOrFormatAreFittedToTheRecording) {
    m_settings.Set(storage::kCaptureSize, "640,480");
    capture::CaptureSession session(setup(Scripted([](int n, cv::Mat& f) {
        if (n == 0)
            f = Picture({160, 120}, 0);
        else if (n % 2)
            f = Picture({320, 240}, 40);
        else
            f = cv::Mat(120, 160, CV_8UC1, cv::Scalar(90));
        return true;
    })));
    ASSERT_TRUE(session.start());
    std::this_thread::sleep_for(600ms);
    session.stop();
    session.join();
    ASSERT_EQ(m_messages.size(), 1u) << "the setting that could not be used is told, once";
    EXPECT_EQ(m_messages[0].first, CaptureMessage::kCaptureSizeReplaced);
    EXPECT_EQ(m_settings.Get(storage::kCaptureSize), "160,120")
        << "the camera's real size replaces the setting";
    EXPECT_EQ(m_layouts, 1);
    EXPECT_EQ(session.stats().failedReads, 0);
    const cv::Mat shown = m_slot.latest();
    EXPECT_EQ(shown.size(), cv::Size(160, 120));
    EXPECT_EQ(shown.type(), CV_8UC3);
    const auto [frames, size] = ReadBack(m_state.recordingFile());
    EXPECT_GT(frames, 10);
    EXPECT_EQ(size, cv::Size(160, 120));
}

// Width and height of a recording's video as ffprobe reads them; 0 x 0 when it cannot.
cv::Size ProbedSize(const std::string& path) {
    const std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x '" + path +
        "' 2>/dev/null";
    cv::Size size;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%dx%d", &size.width, &size.height) != 2) size = {};
        ::pclose(pipe);
    }
    return size;
}

// A capture size the camera cannot give: the examination is recorded and its stills saved at the size the
// frames really have, the setting takes that size, and the examiner hears of it once: not again on the
// next start, when the setting and the camera agree.
TEST_F(CaptureSessionTest, ACaptureSizeTheCameraCannotGiveIsToldOnceAndRecordedAtTheRealSize) {
    struct Case {
        const char* sentence;
        const char* setting;
        const char* source;  // the camera source option; "" for a camera giving 320x240 whatever it is asked
        cv::Size real;
    };
    const Case cases[] = {
        {"the test picture asked for 9999x9999", "9999,9999", "pattern", {640, 480}},
        {"a camera that gives 320x240 when asked for 640x480", "640,480", "", {320, 240}},
        {"a video file of 1280x720 standing in for the camera at 640x480", "640,480", "file", {1280, 720}},
    };
    const std::string file = (m_dir / "camera.avi").string();
    {
        cv::VideoWriter writer(file, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, {1280, 720});
        ASSERT_TRUE(writer.isOpened());
        for (int n = 0; n < 30; ++n) writer.write(Picture({1280, 720}, n * 5));
    }
    m_index.SetSaveFolder(m_saveFolder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        {
            std::lock_guard lock(m_mutex);
            m_messages.clear();
        }
        m_settings.Set(storage::kCaptureSize, c.setting);
        capture::CaptureSessionSetup s = setup();
        const std::string source = c.source;
        if (source.empty()) {
            s.openSource = Scripted([](int n, cv::Mat& f) {
                f = Picture({320, 240}, n);
                return true;
            });
        } else {
            s.cameraSource = devices::CameraSourceOption::FromText(source == "file" ? file : source);
        }
        capture::CaptureSession session(std::move(s));
        ASSERT_TRUE(session.start());
        ASSERT_TRUE(capture_test::WaitUntil([&] { return session.stats().turns > 5; }))
            << "the examination goes on";
        const std::int64_t stillsBefore = session.stats().stillsSaved;
        m_state.StillRequest = true;
        ASSERT_TRUE(capture_test::WaitUntil([&] { return session.stats().stillsSaved > stillsBefore; }))
            << "a still is saved";
        std::this_thread::sleep_for(300ms);
        session.stop();
        session.join();

        char real[32];
        std::snprintf(real, sizeof real, "%d,%d", c.real.width, c.real.height);
        EXPECT_EQ(m_settings.Get(storage::kCaptureSize), real);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].first, CaptureMessage::kCaptureSizeReplaced);
        const std::string text = messages()[0].second;
        EXPECT_NE(text.find(std::string("capture size ") + c.setting + " cannot be used"), std::string::npos)
            << text;
        EXPECT_NE(text.find(std::to_string(c.real.width) + "x" + std::to_string(c.real.height)),
                  std::string::npos)
            << text;

        const std::string recording = m_state.recordingFile();
        ASSERT_TRUE(fs::exists(recording));
        EXPECT_GT(fs::file_size(recording), 0u);
        EXPECT_EQ(ProbedSize(recording), c.real) << "the recording is read at the frames' size";
        EXPECT_GT(capture_test::Probe(recording).frames, 5);
        const auto listed = m_index.Snapshot().idFileList;
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(cv::imread(m_saveFolder + listed.front()).size(), c.real) << listed.front();

        // The next examination asks for the size the camera gives: nothing more to tell.
        ASSERT_TRUE(session.start());
        ASSERT_TRUE(capture_test::WaitUntil([&] { return session.stats().turns > 5; }));
        session.stop();
        session.join();
        EXPECT_EQ(messages().size(), 1u) << "told once";
        EXPECT_EQ(ReadBack(m_state.recordingFile()).second, c.real);
    }
}

TEST_F(CaptureSessionTest, LengthLimitEndsTheLoopAfterClosingTheRecording) {
    // A very high recording rate reaches the limit in a few seconds: five frames every turn.
    m_settings.Set(storage::kCaptureFps, "1000000");
    m_settings.Set(storage::kCaptureSize, "32,32");
    const cv::Mat picture = Picture({32, 32}, 7);
    capture::CaptureSessionSetup s = setup(Scripted(
        [&](int, cv::Mat& f) {
            f = picture.clone();
            return true;
        },
        0));
    // The clip is handed on for playback at the limit: at that moment it must be complete, as another
    // program reads it. The container keeps time to the millisecond and so holds fewer frames than were
    // written at this rate; complete means it holds as many as it will ever hold.
    capture_test::ProbeResult atLimit;
    int openCvAtLimit = -1;
    s.callbacks.recordingLimitReached = [&] {
        atLimit = capture_test::Probe(m_state.recordingFile());
        openCvAtLimit = ReadBack(m_state.recordingFile()).first;
        ++m_limits;
    };
    capture::CaptureSession session(std::move(s));
    // ASF time stamps are in milliseconds, so the muxer complains about every frame at this rate; keep
    // the test log readable.
    std::fflush(stderr);
    const int savedStderr = ::dup(2);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 2);
    ASSERT_TRUE(session.start());
    session.join();
    std::fflush(stderr);
    ::dup2(savedStderr, 2);
    ::close(savedStderr);
    ::close(devNull);
    EXPECT_FALSE(m_state.Capturing.load());
    EXPECT_EQ(m_limits, 1);
    const capture_test::ProbeResult final = capture_test::Probe(m_state.recordingFile());
    EXPECT_GT(final.frames, 10) << final.errors;
    EXPECT_EQ(atLimit.frames, final.frames) << atLimit.errors;
    EXPECT_EQ(atLimit.errors, "");
    EXPECT_EQ(openCvAtLimit, final.frames);
    const auto stats = session.stats();
    EXPECT_GT(stats.framesScheduled, capture::kMaxRecordedFrames);
    EXPECT_LE(stats.framesScheduled, capture::kMaxRecordedFrames + capture::kMaxWritesPerTurn);
    EXPECT_EQ(stats.framesWritten, stats.framesScheduled) << "the encoder wrote every scheduled frame";
}

}  // namespace
