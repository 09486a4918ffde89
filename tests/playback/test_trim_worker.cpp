// The trim worker and its re-stamp mode on real WMV2 clips in a temporary folder; what it wrote is read
// back by ffprobe and by a fresh decoder.
#include "playback/trim_worker.h"

#include <cstdio>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "capture/capture_stamp.h"
#include "clip_support.h"
#include "playback/mp4_export.h"
#include "storage/folder_scan.h"

namespace {

namespace fs = std::filesystem;
using playback::TrimJob;
using playback::TrimOutcome;
using playback::TrimWorker;

class TrimWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_root.path().empty());
        m_folder = m_root.path() + "2024/";
        m_source = m_folder + "0000123421240615103045.wmv";
        m_target = m_folder + "0000123420240615103110.wmv";
    }

    TrimJob RangeJob(int start, int end) const {
        TrimJob job;
        job.source = m_source;
        job.target = m_target;
        job.start = start;
        job.end = end;
        job.sliderWidth = 640;
        job.fps = 30;
        return job;
    }

    static TrimOutcome Run(const TrimJob& job, TrimWorker& worker) {
        EXPECT_TRUE(worker.start(job));
        worker.join();
        EXPECT_FALSE(worker.running());
        return worker.outcome();
    }

    // Only the source (and what the test put there) is in the folder: no partial file, no target.
    void ExpectOnlySourceLeft() const {
        EXPECT_EQ(clips::FolderNames(m_folder), std::vector<std::string>{"0000123421240615103045.wmv"});
    }

    clips::TempDir m_root;
    std::string m_folder, m_source, m_target;
};

TEST_F(TrimWorkerTest, MarkersAt160And480Of640CopyFrames750To2249) {
    ASSERT_TRUE(clips::WriteClip(m_source, 3000));
    TrimWorker worker;
    ASSERT_EQ(Run(RangeJob(160, 480), worker), TrimOutcome::kCompleted);
    EXPECT_EQ(worker.framesWritten(), 1500);
    EXPECT_EQ(worker.totalFrames(), 1500);

    const clips::Probe probe = clips::ProbeClip(m_target);
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.codec, "wmv2");
    EXPECT_EQ(probe.frames, 1500);
    EXPECT_EQ(probe.width, 64);
    EXPECT_EQ(probe.height, 48);
    EXPECT_EQ(probe.rate, "30/1");
    const std::vector<cv::Mat> frames = clips::DecodeAll(m_target);
    ASSERT_EQ(frames.size(), 1500u);
    for (std::size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(clips::FrameNumber(frames[i]), 750 + static_cast<int>(i)) << "frame " << i;
    EXPECT_EQ(clips::FolderNames(m_folder),
              (std::vector<std::string>{"0000123420240615103110.wmv", "0000123421240615103045.wmv"}));
}

// A range copy is the recording's own pictures at the recording's own pace: a recording made at another
// size or rate than the settings now give (a camera that delivers 1280x720, a rate changed since) keeps
// its size and rate, so the copy neither squeezes the picture nor plays fast, and it holds exactly the
// frames between the markers.
TEST_F(TrimWorkerTest, ARangeCopyKeepsTheRecordingsOwnSizeAndRate) {
    struct Case {
        const char* sentence;
        cv::Size recorded;
        int recordedFps;
        int frames;
        int settingFps;    // the frame-rate setting (the capture size setting never reaches the copy)
        const char* rate;  // what ffprobe reports of the copy
    };
    const Case cases[] = {
        {"a 1280x720 25 fps recording, settings 640x480 at 30", {1280, 720}, 25, 48, 30, "25/1"},
        {"a 64x48 recording made before the capture size became 128x96", {64, 48}, 30, 300, 30, "30/1"},
        {"a 320x240 30 fps recording, frame-rate setting 15", {320, 240}, 30, 96, 15, "30/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        fs::remove_all(m_folder);
        ASSERT_TRUE(clips::WriteClip(m_source, c.frames, c.recorded, c.recordedFps));
        TrimJob job = RangeJob(160, 480);
        job.fps = c.settingFps;
        TrimWorker worker;
        ASSERT_EQ(Run(job, worker), TrimOutcome::kCompleted);

        // The markers at a quarter and three quarters of the slider: the middle half of the recording.
        const int first = c.frames / 4, count = c.frames / 2;
        const clips::Probe probe = clips::ProbeClip(m_target);
        ASSERT_TRUE(probe.ok);
        EXPECT_EQ(probe.codec, "wmv2");
        EXPECT_EQ(probe.width, c.recorded.width);
        EXPECT_EQ(probe.height, c.recorded.height);
        EXPECT_EQ(probe.rate, c.rate);
        EXPECT_EQ(probe.frames, count);
        const std::vector<cv::Mat> frames = clips::DecodeAll(m_target);
        ASSERT_EQ(static_cast<int>(frames.size()), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(frames[i].size(), c.recorded) << "frame " << i;
            ASSERT_EQ(clips::FrameNumber(frames[i]), first + i) << "frame " << i;
        }
    }
}

TEST_F(TrimWorkerTest, RestampPaintsTheNewIdOnEveryFrameAndKeepsRateSizeDateAndTime) {
    const storage::CaptureTime when{2024, 6, 15, 10, 30, 45};
    const cv::Size size(320, 240);
    ASSERT_TRUE(clips::WriteClip(m_source, 90, size, 25,
                                 [&](cv::Mat& frame, int) { capture::CaptureStamp(frame, when, 1234); }));
    TrimJob job;
    job.source = m_source;
    job.target = m_folder + "0000567821240615103045.wmv";
    job.kind = playback::TrimKind::kRestamp;
    job.id = 5678;
    job.fps = 30;  // the setting: not used by the re-stamp
    TrimWorker worker;
    ASSERT_EQ(Run(job, worker), TrimOutcome::kCompleted);
    EXPECT_EQ(worker.framesWritten(), 90);

    const clips::Probe probe = clips::ProbeClip(job.target);
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.codec, "wmv2");
    EXPECT_EQ(probe.frames, 90);
    EXPECT_EQ(probe.rate, "25/1") << "the recording's own rate, not a fixed 30";
    EXPECT_EQ(probe.width, 320);
    EXPECT_EQ(probe.height, 240);

    // Pixel check against frames stamped by hand: the ID box shows the new ID, the date and time boxes the
    // recording's own.
    const cv::Mat unstamped = clips::NumberedFrame(0, size);
    cv::Mat expectNew = unstamped.clone(), expectOld = unstamped.clone();
    capture::CaptureStamp(expectNew, when, 5678);
    capture::CaptureStamp(expectOld, when, 1234);
    const cv::Rect idBox(0, 0, 143, 22), dateBox(320 - 147, 0, 147, 22),
        timeBox(320 - 100, 240 - 21, 100, 21);
    const auto diff = [](const cv::Mat& a, const cv::Mat& b, cv::Rect r) {
        return cv::norm(a(r), b(r), cv::NORM_L1) / r.area();
    };
    ASSERT_GT(diff(expectNew, expectOld, idBox), 10.0) << "the two IDs must look different";
    const std::vector<cv::Mat> frames = clips::DecodeAll(job.target);
    ASSERT_EQ(frames.size(), 90u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_LT(diff(frames[i], expectNew, idBox), diff(frames[i], expectOld, idBox) / 3);
        EXPECT_LT(diff(frames[i], expectNew, dateBox), diff(frames[i], unstamped, dateBox) / 3);
        EXPECT_LT(diff(frames[i], expectNew, timeBox), diff(frames[i], unstamped, timeBox) / 3);
        EXPECT_EQ(clips::FrameNumber(frames[i]), static_cast<int>(i));
    }
}

// What ffprobe says of a clip's container and stream, for comparing a copy with a file of the program's
// own video writer.
std::string ContainerOf(const std::string& path) {
    const std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries "
        "format=format_name:stream=codec_name,codec_tag_string,pix_fmt,time_base,r_frame_rate -of "
        "default=noprint_wrappers=1 '" +
        path + "' 2>/dev/null";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe) != nullptr) text += line;
        ::pclose(pipe);
    }
    return text;
}

// Players and the other readers of the library see a copy as they see a recording: the same container,
// codec tag, picture format, time base and rate as the video writer gives a file of that kind.
TEST_F(TrimWorkerTest, CopiesHaveTheContainerAndCodecOfTheProgramsWriter) {
    const cv::Size size(96, 64);
    ASSERT_TRUE(clips::WriteClip(m_source, 60, size, 25));
    const std::string writerMp4 = m_folder + "writer.mp4";
    {
        cv::VideoWriter writer(writerMp4, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('m', 'p', '4', 'v'), 25, size);
        ASSERT_TRUE(writer.isOpened());
        for (int n = 0; n < 10; ++n) writer.write(clips::NumberedFrame(n, size));
    }
    TrimJob job;
    job.source = m_source;
    job.target = m_folder + "0000567821240615103045.wmv";
    job.kind = playback::TrimKind::kRestamp;
    job.id = 5678;
    TrimWorker worker;
    ASSERT_EQ(Run(job, worker), TrimOutcome::kCompleted);
    playback::Mp4Export exporter;
    const std::string exported = m_folder + "export.mp4";
    ASSERT_TRUE(exporter.open(m_source, exported));
    ASSERT_TRUE(exporter.start());
    exporter.join();
    ASSERT_TRUE(exporter.succeeded());

    const std::string recording = ContainerOf(m_source);
    ASSERT_NE(recording.find("format_name=asf"), std::string::npos) << recording;
    ASSERT_NE(recording.find("codec_tag_string=WMV2"), std::string::npos) << recording;
    EXPECT_EQ(ContainerOf(job.target), recording);
    const std::string mp4 = ContainerOf(writerMp4);
    ASSERT_NE(mp4.find("codec_tag_string=mp4v"), std::string::npos) << mp4;
    EXPECT_EQ(ContainerOf(exported), mp4);
}

TEST_F(TrimWorkerTest, FailuresAreReportedAndLeaveNothing) {
    struct Case {
        const char* sentence;
        std::string sourceBytes;  // "" : a real 300-frame clip
        std::string target;       // relative to the year folder
        TrimOutcome expected;
    };
    const Case cases[] = {
        {"a source that is no video", "this is not a video", "0000123420240615103110.wmv",
         TrimOutcome::kSourceUnreadable},
        {"a folder that does not exist", "", "missing/0000123420240615103110.wmv",
         TrimOutcome::kTargetUnwritable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        fs::remove_all(m_folder);
        if (c.sourceBytes.empty()) {
            ASSERT_TRUE(clips::WriteClip(m_source, 300));
        } else {
            fs::create_directories(m_folder);
            std::ofstream(m_source, std::ios::binary) << c.sourceBytes;
        }
        TrimJob job = RangeJob(160, 480);
        job.target = m_folder + c.target;
        TrimWorker worker;
        EXPECT_EQ(Run(job, worker), c.expected);
        EXPECT_FALSE(playback::TrimFailureText(worker.outcome(), job).empty());
        ExpectOnlySourceLeft();
    }
    EXPECT_NE(playback::TrimFailureText(TrimOutcome::kTargetUnwritable, RangeJob(1, 2)).find(m_target),
              std::string::npos)
        << "the message names the file";
}

// The recording is known to hold 3000 frames, but its file ends halfway (a copied part, a damaged disk):
// the range past its end cannot be copied, and a short copy is no copy.
TEST_F(TrimWorkerTest, ACopyShortOfItsRangeIsAFailureAndLeavesNothing) {
    ASSERT_TRUE(clips::WriteClip(m_source, 3000));
    fs::resize_file(m_source, fs::file_size(m_source) / 2);
    TrimJob job = RangeJob(20, 640);
    job.knownFrames = 3000;  // what the player learned; a cut container may not tell its length
    TrimWorker worker;
    EXPECT_EQ(Run(job, worker), TrimOutcome::kShort);
    EXPECT_GT(worker.framesWritten(), 100) << "the copy ran until the data ended";
    EXPECT_LT(worker.framesWritten(), 2906);
    ExpectOnlySourceLeft();
}

TEST_F(TrimWorkerTest, AnExistingFileOfTheTargetNameIsNeverReplaced) {
    ASSERT_TRUE(clips::WriteClip(m_source, 300));
    std::ofstream(m_target, std::ios::binary) << "an earlier capture";
    TrimWorker worker;
    EXPECT_EQ(Run(RangeJob(160, 480), worker), TrimOutcome::kTargetTaken);
    std::ifstream in(m_target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier capture");
    EXPECT_EQ(clips::FolderNames(m_folder).size(), 2u);
}

// Cancel while the worker holds frame 5: that frame is written, nothing after it, and once join() returns
// the partial file is gone.
TEST_F(TrimWorkerTest, CancelStopsAfterTheFrameInHandAndRemovesThePartialFile) {
    ASSERT_TRUE(clips::WriteClip(m_source, 3000));
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, release = false;
    TrimJob job = RangeJob(160, 480);
    job.beforeEncode = [&](int frame) {
        if (frame != 5) return;
        std::unique_lock lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    };
    TrimWorker worker;
    ASSERT_TRUE(worker.start(job));
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held; });
    }
    EXPECT_TRUE(worker.running());
    bool partialSeen = false;
    for (const std::string& name : clips::FolderNames(m_folder))
        partialSeen = partialSeen || name.find(".partial") != std::string::npos;
    EXPECT_TRUE(partialSeen) << "the copy is written under its partial name";
    EXPECT_FALSE(fs::exists(m_target)) << "the capture name appears only when the copy is complete";
    worker.cancel();
    EXPECT_FALSE(worker.running());
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    worker.join();
    EXPECT_EQ(worker.outcome(), TrimOutcome::kCancelled);
    EXPECT_EQ(worker.framesWritten(), 6);
    ExpectOnlySourceLeft();
}

// A trim killed in the middle (power loss, kill -9) leaves its partial file, which the next start's scan
// of the save folder does not list: only the recording is a capture.
TEST_F(TrimWorkerTest, ATrimKilledInTheMiddleLeavesNothingTheNextStartLists) {
    ASSERT_TRUE(clips::WriteClip(m_source, 3000));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        TrimJob job = RangeJob(160, 480);
        job.beforeEncode = [&](int frame) {
            if (frame != 200) return;
            const char done = 1;
            if (::write(ready[1], &done, 1) != 1) ::_exit(1);
            for (;;) ::pause();  // copying, until the kill
        };
        TrimWorker worker;
        worker.start(job);
        worker.join();
        ::_exit(2);
    }
    ::close(ready[1]);
    char done = 0;
    const bool reached = ::read(ready[0], &done, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(reached) << "the child's copy never got to frame 200";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(clips::FolderNames(m_folder).size(), 2u) << "the partial file stays until someone removes it";
    std::string lines;
    EXPECT_EQ(storage::ScanCaptures(m_root.path(), lines), 1);
    EXPECT_EQ(lines, "2024/0000123421240615103045.wmv\n");
}

}  // namespace
