// The player on real WMV2 clips written by the test: every frame carries its number in black and white
// blocks, so the test sees which frame the player handed to the picture, in which order and with or without
// the symbol.
#include "playback/player.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "playback/player_decoder.h"
#include "playback/player_read_ahead.h"
#include "storage/file_index.h"
#include "storage/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using playback::ArrowKey;
using playback::Player;
using playback::PlayerMessage;

constexpr int kFrames = 30;

// Frame n shows the bits of n in the 16 x 16 blocks of a 64 x 48 picture (one block per bit, white for
// 1), which the codec's rounding cannot blur into another number.
cv::Mat NumberedFrame(int n) {
    cv::Mat frame(48, 64, CV_8UC3, cv::Scalar::all(0));
    for (int bit = 0; bit < 12; ++bit)
        if (n & (1 << bit))
            frame(cv::Rect(16 * (bit % 4), 16 * (bit / 4), 16, 16)).setTo(cv::Scalar::all(255));
    return frame;
}

int FrameNumber(const cv::Mat& frame) {
    if (frame.empty()) return -1;
    int n = 0;
    for (int bit = 0; bit < 12; ++bit)
        if (cv::mean(frame(cv::Rect(16 * (bit % 4), 16 * (bit / 4), 16, 16)))[0] > 128) n |= 1 << bit;
    return n;
}

bool WriteClip(const std::string& path, int frames = kFrames) {
    fs::create_directories(fs::path(path).parent_path());
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('W', 'M', 'V', '2'), 30, cv::Size(64, 48));
    if (!writer.isOpened()) return false;
    for (int n = 0; n < frames; ++n) writer.write(NumberedFrame(n));
    return true;
}

// A recording cut short the way a crash of the recording program leaves it: a child process writes `frames`
// numbered frames (noise around the number, so the writer has flushed most of them) and is killed with
// SIGKILL while its writer is still open. The header never gets its duration or packet count, and the
// frames still in the writer's buffers are lost. False when the child could not be run.
bool WriteClipCutByCrash(const std::string& path, int frames) {
    fs::create_directories(fs::path(path).parent_path());
    int ready[2];
    if (::pipe(ready) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::close(ready[0]);
        cv::VideoWriter writer(path, cv::VideoWriter::fourcc('W', 'M', 'V', '2'), 30, cv::Size(160, 120));
        cv::RNG rng(static_cast<std::uint64_t>(frames));
        for (int n = 0; writer.isOpened() && n < frames; ++n) {
            cv::Mat frame(120, 160, CV_8UC3);
            rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
            NumberedFrame(n).copyTo(frame(cv::Rect(0, 0, 64, 48)));
            writer.write(frame);
        }
        const char done = writer.isOpened() ? 1 : 0;
        if (::write(ready[1], &done, 1) != 1) ::_exit(1);
        for (;;) ::pause();  // recording on, until the crash
    }
    ::close(ready[1]);
    char done = 0;
    const bool written = ::read(ready[0], &done, 1) == 1 && done == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return written && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Frames of a clip as an independent decoder counts them, -1 when it cannot be asked.
int FramesDecodedByFfprobe(const std::string& path) {
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames -of csv=p=0 '" +
        path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    int count = -1;
    if (std::fscanf(pipe, "%d", &count) != 1) count = -1;
    ::pclose(pipe);
    return count;
}

struct Shown {
    int frame;
    bool symbol;
    std::chrono::steady_clock::time_point at;
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        m_dir = fs::temp_directory_path() / ("vistrel_player_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        m_save = m_dir.string() + "/save/";
        fs::create_directories(m_save + "2024");
        m_clip = m_save + "2024/0000123421240615103045.wmv";
        ASSERT_TRUE(WriteClip(m_clip));
        m_index = std::make_unique<storage::FileIndex>(m_dir.string() + "/Vistrel_data.txt", m_save);

        m_state.SliderWidth = 640;
        m_slot.setNotify([this] {
            const cv::Mat frame = m_slot.latest();
            std::lock_guard lock(m_mutex);
            m_shown.push_back(
                {FrameNumber(frame), m_state.SymbolShown.load(), std::chrono::steady_clock::now()});
        });

        playback::PlayerSetup setup;
        setup.settings = &m_settings;
        setup.state = &m_state;
        setup.stillRequest = &m_stillRequest;
        setup.frameSlot = &m_slot;
        setup.callbacks.showMessage = [this](PlayerMessage kind, const std::string& text) {
            std::lock_guard lock(m_mutex);
            m_messages.push_back({kind, text});
        };
        setup.callbacks.appendCapture = [this](const std::string& path) {
            m_index->AppendCapture(path, 1234);
            m_savedWhenFiled.push_back(m_player->stats().stillsSaved);
        };
        setup.callbacks.listDirty = [this] { ++m_listDirty; };
        setup.callbacks.ended = [this] { ++m_ended; };
        m_player = std::make_unique<Player>(std::move(setup));
    }

    void TearDown() override {
        m_player.reset();
        fs::remove_all(m_dir);
    }

    // Waits (generously) for a condition the worker brings about.
    template <class Cond>
    bool WaitFor(Cond cond, std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    std::vector<Shown> shown() {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    int lastShown() {
        std::lock_guard lock(m_mutex);
        return m_shown.empty() ? -1 : m_shown.back().frame;
    }
    bool pausedOn(int frame) {
        std::lock_guard lock(m_mutex);
        return m_state.Paused && m_state.PlayPosition == frame && !m_shown.empty() &&
               m_shown.back().frame == frame && m_shown.back().symbol;
    }
    std::vector<std::pair<PlayerMessage, std::string>> messages() {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

    fs::path m_dir;
    std::string m_save, m_clip;
    storage::Settings m_settings;
    playback::PlayerState m_state;
    std::atomic<bool> m_stillRequest{false};
    capture::FrameSlot m_slot;
    std::unique_ptr<storage::FileIndex> m_index;
    std::unique_ptr<Player> m_player;
    std::mutex m_mutex;
    std::vector<Shown> m_shown;
    std::vector<std::pair<PlayerMessage, std::string>> m_messages;
    std::atomic<int> m_listDirty{0}, m_ended{0};
    std::vector<std::int64_t> m_savedWhenFiled;  // the saved-stills count as each still was filed
};

TEST_F(PlayerTest, PlaysEveryFrameInOrderAtThirtyPerSecondAndEndsOnFrameZero) {
    m_player->Open(m_clip);
    ASSERT_TRUE(WaitFor([&] { return m_ended.load() == 1; }));
    const std::vector<Shown> s = shown();
    ASSERT_GE(s.size(), 2u);
    // Frames 0 ... 28 while playing; the last frame reaches the end marker and is not drawn.
    std::vector<int> played;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        EXPECT_FALSE(s[i].symbol);
        played.push_back(s[i].frame);
    }
    std::vector<int> expected;
    for (int n = 0; n < kFrames - 1; ++n) expected.push_back(n);
    EXPECT_EQ(played, expected);
    // 28 frame intervals of 33.3 ms at least (a slow machine may only be slower).
    EXPECT_GE(s[s.size() - 2].at - s.front().at, 28 * 33ms);
    // The stopped player shows frame 0 with the symbol, paused; only PlayerThread is cleared.
    EXPECT_EQ(s.back().frame, 0);
    EXPECT_TRUE(s.back().symbol);
    EXPECT_TRUE(m_state.Paused);
    EXPECT_TRUE(m_state.PlayerRun);
    EXPECT_FALSE(m_state.PlayerThread);
    EXPECT_FALSE(m_player->running());
    EXPECT_EQ(m_state.FrameCount, kFrames);
    EXPECT_TRUE(messages().empty());
}

TEST_F(PlayerTest, PauseShowsTheSeekFrameAndResumeGoesOnFromThere) {
    m_player->Open(m_clip);
    ASSERT_TRUE(WaitFor([&] { return lastShown() >= 5; }));
    ASSERT_TRUE(m_player->TogglePlay());
    const int pausedAt = m_state.SeekFrame;
    ASSERT_TRUE(WaitFor([&] { return pausedOn(pausedAt); }));
    std::this_thread::sleep_for(150ms);
    EXPECT_TRUE(pausedOn(pausedAt)) << "a paused player keeps its frame";
    const std::size_t before = shown().size();

    ASSERT_TRUE(m_player->TogglePlay());
    ASSERT_TRUE(WaitFor([&] { return lastShown() >= pausedAt + 3; }));
    const std::vector<Shown> s = shown();
    for (std::size_t i = before; i + 1 < s.size(); ++i)
        EXPECT_EQ(s[i + 1].frame, s[i].frame + 1) << "resumed frames follow each other";
    EXPECT_GT(s[before].frame, pausedAt - 1);
    EXPECT_LE(s[before].frame, pausedAt + 1);
}

struct SeekRow {
    const char* what;
    int frame;
};

TEST_F(PlayerTest, SeekLandsOnTheAskedFrame) {
    m_player->Load(m_clip);
    m_player->SeekTo(0, true);  // a slider press on an idle player starts it paused
    ASSERT_TRUE(WaitFor([&] { return pausedOn(0); }));
    const SeekRow rows[] = {
        {"a few frames ahead", 4},
        {"far ahead", 27},
        {"back to a frame seen before", 4},
        {"back to one never decoded", 2},
        {"the last frame", 29},
        {"the first frame", 0},
        {"the middle", 15},
        {"one step on", 16},
    };
    for (const SeekRow& row : rows) {
        m_player->SeekTo(row.frame, true);
        EXPECT_TRUE(WaitFor([&] { return pausedOn(row.frame); })) << row.what << ": showing " << lastShown();
    }
    // Beyond the clip: the last frame.
    m_player->SeekTo(kFrames + 40, true);
    EXPECT_TRUE(WaitFor([&] { return pausedOn(kFrames - 1); }));
}

TEST_F(PlayerTest, StopsAtTheEndMarkerAndPausesOnTheStartMarker) {
    m_player->Load(m_clip);
    m_state.TrimStart = 160;  // frame 7 of 30 on a 640-pixel slider
    m_state.TrimEnd = 320;    // frame 15
    m_state.Paused = false;
    m_state.PlayPosition = 0;
    m_player->start();
    ASSERT_TRUE(WaitFor([&] { return pausedOn(7); }));
    const std::vector<Shown> s = shown();
    int highest = -1;
    for (const Shown& x : s) highest = std::max(highest, x.frame);
    // The frame read when the position reaches the end marker's frame (15) is frame 14; it is dropped.
    EXPECT_EQ(highest, 13);
    EXPECT_TRUE(m_player->running()) << "the player waits at the start marker";
    // Playing again runs from the start marker to the end marker once more.
    const std::size_t before = s.size();
    m_player->TogglePlay();
    ASSERT_TRUE(WaitFor([&] { return shown().size() > before + 5 && pausedOn(7); }));
    EXPECT_EQ(shown()[before].frame, 8);
}

TEST_F(PlayerTest, ArrowKeysStepAndJump) {
    m_player->Load(m_clip);
    m_player->SeekTo(10, true);
    ASSERT_TRUE(WaitFor([&] { return pausedOn(10); }));
    // Paused: the arrow's toggle resumes for an instant, then it pauses on the step from the position.
    m_player->StepKey(ArrowKey::Right);
    ASSERT_TRUE(WaitFor([&] { return m_state.Paused && pausedOn(m_state.SeekFrame); }));
    const int afterRight = m_state.PlayPosition;
    EXPECT_GE(afterRight, 11);
    EXPECT_LE(afterRight, 12);
    m_player->SeekTo(0, true);
    ASSERT_TRUE(WaitFor([&] { return pausedOn(0); }));
    m_state.Paused = true;
    m_player->stop();
    m_player->join();
    // A stopped player restarts from 0: Left lands on frame 1, Up on a tenth of the clip.
    m_player->StepKey(ArrowKey::Left);
    ASSERT_TRUE(WaitFor([&] { return pausedOn(1); }));
    m_player->stop();
    m_player->join();
    m_player->StepKey(ArrowKey::Up);
    ASSERT_TRUE(WaitFor([&] { return pausedOn(kFrames / 10); }));
}

TEST_F(PlayerTest, StillOfThePausedFrameIsNamedFromTheRecordingAndFiled) {
    m_player->Load(m_clip);
    m_player->SeekTo(20, true);
    ASSERT_TRUE(WaitFor([&] { return pausedOn(20); }));
    ASSERT_TRUE(m_player->RequestStill());
    // Frame 20 at 30 fps is within the first second: the still is one second after the start.
    const std::string first = m_save + "2024/0000123420240615103046.jpg";
    ASSERT_TRUE(WaitFor([&] { return m_player->stats().stillsSaved == 1; }));
    ASSERT_TRUE(fs::exists(first));
    EXPECT_EQ(FrameNumber(cv::imread(first)), 20);
    EXPECT_FALSE(m_stillRequest);
    // A second still of the same frame never overwrites the first.
    ASSERT_TRUE(m_player->RequestStill());
    ASSERT_TRUE(WaitFor([&] { return m_player->stats().stillsSaved == 2; }));
    EXPECT_TRUE(fs::exists(m_save + "2024/0000123420240615103047.jpg"));

    std::ifstream data(m_dir / "Vistrel_data.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(data, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"2024/0000123420240615103046.jpg",
                                               "2024/0000123420240615103047.jpg"}));
    EXPECT_EQ(m_listDirty.load(), 2);
    EXPECT_EQ(m_index->Snapshot().idFileList.size(), 2u);
    // The count is raised only once a still is filed, so whoever waits for it finds the list updated.
    EXPECT_EQ(m_savedWhenFiled, (std::vector<std::int64_t>{0, 1}));
}

TEST_F(PlayerTest, StillUnderAnUnusableFrameRateSettingIsNamedAsAtThirtyFramesPerSecond) {
    // Frame 29 lies in the first second at 30 frames per second; read at 1 per second it would be 29 s in.
    const std::string expected = m_save + "2024/0000123420240615103046.jpg";
    for (const char* setting : {"30", "0", "-5"}) {
        SCOPED_TRACE(setting);
        m_settings.Set(storage::kCaptureFps, setting);
        m_player->Load(m_clip);
        m_player->SeekTo(29, true);
        ASSERT_TRUE(WaitFor([&] { return pausedOn(29); }));
        ASSERT_TRUE(m_player->RequestStill());
        ASSERT_TRUE(WaitFor([&] { return m_player->stats().stillsSaved == 1; }));
        EXPECT_TRUE(fs::exists(expected));
        EXPECT_EQ(FrameNumber(cv::imread(expected)), 29);
        fs::remove(expected);
    }
}

TEST_F(PlayerTest, StillRequestWhileStandingStillIsNotKeptForLater) {
    EXPECT_FALSE(m_player->RequestStill());
    EXPECT_FALSE(m_stillRequest);
}

TEST_F(PlayerTest, StillThatCannotBeWrittenIsReportedAndNotFiled) {
    // The year folder becomes a file: nothing can be written below it.
    const std::string blocked = m_dir.string() + "/blocked/2024";
    fs::create_directories(m_dir / "blocked");
    std::ofstream(blocked) << "not a folder";
    fs::copy_file(m_clip, m_dir / "blocked" / "0000123421240615103045.wmv");
    m_player->Open(m_dir.string() + "/blocked/0000123421240615103045.wmv");
    m_player->SeekTo(3, true);
    ASSERT_TRUE(WaitFor([&] { return pausedOn(3); }));
    ASSERT_TRUE(m_player->RequestStill());
    ASSERT_TRUE(WaitFor([&] { return !messages().empty(); }));
    EXPECT_EQ(messages().front().first, PlayerMessage::kStillNotSaved);
    EXPECT_EQ(m_listDirty.load(), 0);
    EXPECT_TRUE(m_index->Snapshot().idFileList.empty());
}

struct BadFileRow {
    const char* what;
    const char* name;
    const char* content;  // nullptr: the file does not exist
};

TEST_F(PlayerTest, MissingOrDamagedFileGivesTheMessageAndEnds) {
    const BadFileRow rows[] = {
        {"missing file", "2024/0000123421240101000000.wmv", nullptr},
        {"not a video at all", "2024/0000123421240101000001.wmv", "this is not a video file"},
        {"empty file", "2024/0000123421240101000002.wmv", ""},
    };
    for (const BadFileRow& row : rows) {
        const std::string path = m_save + row.name;
        if (row.content) std::ofstream(path, std::ios::binary) << row.content;
        {
            std::lock_guard lock(m_mutex);
            m_messages.clear();
            m_shown.clear();
        }
        const int endedBefore = m_ended;
        m_player->Open(path);
        ASSERT_TRUE(WaitFor([&] { return m_ended.load() == endedBefore + 1; })) << row.what;
        const auto msgs = messages();
        ASSERT_EQ(msgs.size(), 1u) << row.what;
        EXPECT_EQ(msgs[0].first, PlayerMessage::kOpenFailed) << row.what;
        EXPECT_NE(msgs[0].second.find(path), std::string::npos) << row.what;
        EXPECT_TRUE(shown().empty()) << row.what << ": nothing is drawn";
        EXPECT_EQ(m_state.FrameCount, 0) << row.what;
        EXPECT_FALSE(m_player->ShowFirstFrame()) << row.what;
    }
    // Space does not start anything for a missing file.
    m_player->Load(m_save + "2024/0000123421240101000000.wmv");
    EXPECT_FALSE(m_player->TogglePlay());
    EXPECT_FALSE(m_player->running());
}

TEST_F(PlayerTest, TruncatedFilePlaysWhatItHasWithoutCrashing) {
    const std::string cut = m_save + "2024/0000123421240615103046.wmv";
    {
        std::ifstream in(m_clip, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    m_player->Open(cut);
    ASSERT_TRUE(WaitFor([&] { return m_ended.load() == 1; }))
        << "position " << m_state.PlayPosition << " paused " << m_state.Paused << " count "
        << m_state.FrameCount << " last shown " << lastShown() << " shown " << shown().size();
    // The container lost its length (kept at its end): the frames played tell it.
    const int count = m_state.FrameCount;
    EXPECT_GT(count, 0);
    EXPECT_LE(count, kFrames);
    EXPECT_EQ(shown()[shown().size() - 2].frame, count - 1) << "every frame left was shown";
    // Seeking in a file that lost its index (falls back to reading from the start).
    const int target = std::min(25, count - 1);
    m_player->SeekTo(25, true);
    ASSERT_TRUE(WaitFor([&] { return pausedOn(target); }))
        << "position " << m_state.PlayPosition << " paused " << m_state.Paused << " count "
        << m_state.FrameCount << " last shown " << lastShown() << " running " << m_player->running()
        << " msgs " << messages().size();
    m_player->stop();
    m_player->join();
    EXPECT_FALSE(m_player->running());
}

TEST_F(PlayerTest, RecordingCutShortByACrashPlaysToItsEndAndLearnsItsLength) {
    const std::string crashed = m_save + "2024/0000123421240615103047.wmv";
    ASSERT_TRUE(WriteClipCutByCrash(crashed, 150));
    const int decodable = FramesDecodedByFfprobe(crashed);
    ASSERT_GT(decodable, 30) << "ffprobe must decode the part of the clip that reached the disk";
    {
        cv::VideoCapture probe(crashed);
        ASSERT_TRUE(probe.isOpened());
        ASSERT_LE(probe.get(cv::CAP_PROP_FRAME_COUNT), 1.0) << "the fixture must have lost its length";
    }

    // As the window opens a finished recording: the first frame, then play.
    m_player->Load(crashed);
    m_player->ShowFirstFrame();
    m_player->Play();
    // Half-way the length learned so far already covers the frame on screen, so the slider and the time
    // strip move along.
    ASSERT_TRUE(WaitFor([&] { return lastShown() >= decodable / 2; }))
        << "position " << m_state.PlayPosition << " count " << m_state.FrameCount << " last shown "
        << lastShown();
    EXPECT_GE(m_state.FrameCount, decodable / 2 + 1);
    EXPECT_GE(m_state.FrameCount, m_state.PlayPosition);
    // Pausing stays where the player is (a length learned so far is not the end of the clip).
    ASSERT_TRUE(m_player->TogglePlay());
    ASSERT_TRUE(WaitFor([&] { return m_state.Paused && pausedOn(m_state.PlayPosition); }));
    EXPECT_GE(m_state.PlayPosition, decodable / 2);
    ASSERT_TRUE(m_player->TogglePlay());
    ASSERT_TRUE(WaitFor([&] { return m_ended.load() == 1; }));

    const int count = m_state.FrameCount;
    EXPECT_NEAR(count, decodable, 30) << "the length is known to within a second";
    int highest = -1;
    for (const Shown& x : shown()) highest = std::max(highest, x.frame);
    EXPECT_GE(highest, count - 2) << "played to its end";
    EXPECT_TRUE(messages().empty());

    // Opened again, the clip shows the length learned, and the end marker applies: it stops before the
    // frame at half the slider and pauses on the start marker.
    m_player->Load(crashed);
    EXPECT_EQ(m_state.FrameCount, 0);
    ASSERT_TRUE(m_player->ShowFirstFrame());
    EXPECT_EQ(m_state.FrameCount, count);
    {
        std::lock_guard lock(m_mutex);
        m_shown.clear();
    }
    m_state.TrimEnd = 320;
    m_player->Play();
    ASSERT_TRUE(WaitFor([&] { return m_player->stats().framesDrawn > 0 && pausedOn(0); }));
    highest = -1;
    for (const Shown& x : shown()) highest = std::max(highest, x.frame);
    EXPECT_EQ(highest, count / 2 - 2);
}

TEST_F(PlayerTest, ShowFirstFrameDrawsFrameZeroWithoutPlaying) {
    m_player->Load(m_clip);
    EXPECT_EQ(m_state.TrimEnd, 640);
    ASSERT_TRUE(m_player->ShowFirstFrame());
    EXPECT_EQ(m_state.FrameCount, kFrames);
    const std::vector<Shown> s = shown();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].frame, 0);
    EXPECT_TRUE(s[0].symbol);
    EXPECT_FALSE(m_player->running());
}

TEST_F(PlayerTest, OpeningAnotherClipWaitsForTheOldWorker) {
    const std::string other = m_save + "2024/0000555521240615120000.wmv";
    ASSERT_TRUE(WriteClip(other, 12));
    m_player->Open(m_clip);
    ASSERT_TRUE(WaitFor([&] { return lastShown() >= 3; }));
    m_player->Open(other);
    EXPECT_EQ(m_ended.load(), 1) << "the old worker ended before the new one started";
    ASSERT_TRUE(WaitFor([&] { return m_ended.load() == 2; }));
    EXPECT_EQ(m_state.FrameCount, 12);
    EXPECT_EQ(m_state.playbackFile(), other);
}

TEST_F(PlayerTest, SeekWhilePlayingDropsTheFramesReadAhead) {
    m_player->Open(m_clip);
    ASSERT_TRUE(WaitFor([&] { return lastShown() >= 12; }));
    // Frames after 12 are already decoded ahead; a slider press on frame 4 must show 4, and playing
    // on must go 5, 6, 7 and not pick up a frame read before the press.
    m_player->SeekTo(4, false);
    ASSERT_TRUE(WaitFor([&] { return pausedOn(4); }));
    const std::size_t before = shown().size();
    m_player->Play();
    ASSERT_TRUE(WaitFor([&] { return shown().size() >= before + 4; }));
    const std::vector<Shown> s = shown();
    EXPECT_EQ(s[before].frame, 5);
    EXPECT_EQ(s[before + 1].frame, 6);
    EXPECT_EQ(s[before + 2].frame, 7);
    EXPECT_EQ(s[before + 3].frame, 8);
    EXPECT_FALSE(s[before].symbol);
}

TEST_F(PlayerTest, ReadAheadGivesFramesInOrderFromWhereItStartsAndEndsAtTheEndOfTheFile) {
    playback::PlayerDecoder decoder;
    ASSERT_TRUE(decoder.open(m_clip));
    playback::PlayerReadAhead ahead(decoder);
    ahead.start(0);
    for (int n = 0; n < 5; ++n) {
        const playback::PlayerReadAhead::Frame f = ahead.take();
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.index, n);
        EXPECT_EQ(FrameNumber(f.frame), n);
    }
    // Restarted elsewhere (a seek): nothing decoded for the old place comes out.
    ahead.start(20);
    for (int n = 20; n < kFrames; ++n) {
        const playback::PlayerReadAhead::Frame f = ahead.take();
        ASSERT_TRUE(f.ok) << n;
        EXPECT_EQ(f.index, n);
        EXPECT_EQ(FrameNumber(f.frame), n);
    }
    EXPECT_FALSE(ahead.take().ok) << "end of file";
    EXPECT_FALSE(ahead.take().ok) << "and nothing after it, without waiting";
    ahead.stop();
    EXPECT_FALSE(ahead.running());
    // The decoder is the caller's again, with the frames read ahead in its cache.
    cv::Mat frame;
    ASSERT_TRUE(decoder.frameAt(3, frame));
    EXPECT_EQ(FrameNumber(frame), 3);
}

TEST_F(PlayerTest, DecoderNeverDecodesIntoAFrameSomeoneStillHolds) {
    // A cache of two frames drops frames all the time, and its buffers are decoded into again; frames
    // held elsewhere (on screen, in the frame slot) must keep their picture.
    const std::size_t frameBytes = 64 * 48 * 3;
    playback::PlayerDecoder decoder(2 * frameBytes);
    ASSERT_TRUE(decoder.open(m_clip));
    std::vector<cv::Mat> held;
    for (int n = 0; n < kFrames; ++n) {
        cv::Mat frame;
        ASSERT_TRUE(decoder.frameAt(n, frame));
        ASSERT_EQ(FrameNumber(frame), n);
        if (n % 3 == 0) held.push_back(frame);
    }
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(FrameNumber(held[i]), static_cast<int>(3 * i)) << "held frame changed";
    // Going back: the frames the cache dropped are decoded anew, and still right.
    cv::Mat frame;
    ASSERT_TRUE(decoder.frameAt(1, frame));
    EXPECT_EQ(FrameNumber(frame), 1);
}

}  // namespace
