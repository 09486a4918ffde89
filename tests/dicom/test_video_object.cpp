// A recording's DICOM object, written from a clip the program's own clip writer made in a temporary save
// folder and read back by others: dicom3tools' dciodvfy checks it against the Video Endoscopic Image
// definition, dcmdump reads its attributes, and the stream in its pixel data is taken out and read by
// ffprobe. Recordings that cannot be archived are refused with a reason, a cancelled encode stops, and
// nothing is left behind.
#include "dicom/video_object.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dicom/dicom_file.h"
#include "dicom/dicom_support.h"
#include "dicom/uids.h"
#include "media/av_clip_writer.h"
#include "media/av_frame_ptr.h"
#include "storage/capture_names.h"

namespace {

using dicom_test::ReadBytes;
using dicom_test::RunProgram;
using dicom_test::TempFolder;
using dicom_test::WriteBytes;

const storage::CaptureTime kRecorded{2024, 6, 15, 10, 31, 2};
const storage::CaptureTime kVideoExaminationStart{2024, 6, 15, 10, 20, 5};

// A clip as the program writes its recordings (WMV2 in ASF) of `frames` frames: a gradient with a square
// moving across it, so the encoder has motion to code.
bool WriteTestClip(const std::string& path, int width, int height, double fps, int frames) {
    media::AvClipWriter writer;
    if (!writer.open(path, media::ClipFormat::kWmv2Asf, fps, width, height)) return false;
    for (int n = 0; n < frames; ++n) {
        media::AvFramePtr frame = media::NewAvFrame();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = width;
        frame->height = height;
        if (av::av_frame_get_buffer(frame.get(), 0) < 0) return false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool square = x / 16 == (n * 2) % (width / 16) && y / 16 == (height / 32);
                frame->data[0][y * frame->linesize[0] + x] =
                    square ? 235 : static_cast<uint8_t>(16 + (x + y) * 200 / (width + height));
            }
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x) {
                frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(64 + x * 128 / width);
                frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(64 + y * 128 / height);
            }
        if (!writer.write(frame.get())) return false;
    }
    return writer.finish();
}

// What ffprobe says of the first video stream of `path` (`format` forces the reader: "h264" for a raw
// stream), its frames counted by decoding them: "key=value" lines.
std::map<std::string, std::string> Probed(const std::string& path, const std::string& format = {}) {
    std::vector<std::string> arguments = {"ffprobe", "-v", "error"};
    if (!format.empty()) arguments.insert(arguments.end(), {"-f", format});
    arguments.insert(arguments.end(), {"-count_frames", "-select_streams", "v:0", "-show_entries",
                                       "stream=codec_name,profile,level,width,height,pix_fmt,nb_read_frames",
                                       "-of", "default=noprint_wrappers=1", path});
    const dicom_test::Run run = RunProgram(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::map<std::string, std::string> values;
    for (const std::string& line : dicom_test::OutputLines(run.output)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

class VideoObject : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(save_.path().empty());
        storage::CreateSaveFolders(save_.path(), kRecorded.year);
        dicom::UidSeed seed{};
        ASSERT_TRUE(dicom::RandomBytes(seed));
        std::string error;
        std::optional<dicom::UidMaker> maker = dicom::UidMaker::Make("2.25", seed, error);
        ASSERT_TRUE(maker) << error;
        input_.capturePath = storage::YearFolder(save_.path(), kRecorded.year) + "/" +
                             storage::CaptureFileName(1234, kRecorded.year, kRecorded, ".wmv");
        input_.examinationStart = kVideoExaminationStart;
        input_.studyUid = maker->StudyUid("00001234", kVideoExaminationStart);
        input_.seriesUid = maker->SeriesUid("00001234", kVideoExaminationStart);
        input_.instanceUid = maker->FreshInstanceUid();
        input_.seriesNumber = 2;
        input_.instanceNumber = 9;
        input_.equipment.softwareVersions = "3.5";
        input_.equipment.stationName = "ENT-ROOM-2";
        input_.equipment.institutionName = "Riverside ENT Clinic";
        out_ = save_.path() + "out.dcm";
    }

    // Neither the object nor any file of the work on it (its temporary name, the stream's file).
    void ExpectNothingAtTarget() const {
        EXPECT_FALSE(std::filesystem::exists(out_)) << out_;
        EXPECT_FALSE(std::filesystem::exists(dicom::PartialDicomPath(out_))) << dicom::PartialDicomPath(out_);
        ExpectNoWorkFilesLeft();
    }

    void ExpectNoWorkFilesLeft() const {
        const std::filesystem::path target(out_);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.size() > target.filename().string().size() &&
                         name.compare(0, target.filename().string().size(), target.filename().string()) == 0)
                << "left behind: " << entry.path();
        }
    }

    TempFolder save_;
    dicom::VideoObjectInput input_;
    std::string out_;
};

TEST_F(VideoObject, ARecordingIsArchivedAsAnH264Stream) {
    struct Case {
        int width;
        int height;
        double fps;
        int frames;
        const char* frameTime;
        const char* cineRate;
    };
    const Case cases[] = {
        {320, 240, 30, 45, "33.333333", "30"},
        {640, 360, 25, 31, "40", "25"},
        {1280, 720, 60, 12, "16.666667", "60"},
        // The largest picture and rate the level holds; the rate guessed from the clip's times in
        // milliseconds is 30 from 20 frames on.
        {1920, 1080, 30, 20, "33.333333", "30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ASSERT_TRUE(WriteTestClip(input_.capturePath, c.width, c.height, c.fps, c.frames));
        const std::string clipFrames = Probed(input_.capturePath)["nb_read_frames"];
        ASSERT_EQ(clipFrames, std::to_string(c.frames));

        const dicom::ObjectResult result = dicom::WriteVideoObject(input_, out_);
        ASSERT_TRUE(result.ok()) << result.error;
        ExpectNoWorkFilesLeft();
        EXPECT_EQ(dicom_test::VerifierErrors(out_, "VideoEndoscopicImage"), std::vector<std::string>());

        struct Expected {
            const char* tag;
            std::string value;
        };
        const Expected attributes[] = {
            {"0002,0010", "1.2.840.10008.1.2.4.102"},
            {"0002,0002", "1.2.840.10008.5.1.4.1.1.77.1.1.1"},
            {"0008,0016", "1.2.840.10008.5.1.4.1.1.77.1.1.1"},
            {"0008,0018", input_.instanceUid},
            {"0008,0060", "ES"},
            {"0010,0020", "00001234"},
            {"0008,0022", "20240615"},  // acquisition date and time: the recording's name
            {"0008,0032", "103102"},
            {"0008,002a", "20240615103102"},
            {"0008,0023", "20240615"},  // content date and time
            {"0008,0033", "103102"},
            {"0008,0020", "20240615"},  // study date and time: the examination
            {"0008,0030", "102005"},
            {"0020,000d", input_.studyUid},
            {"0020,000e", input_.seriesUid},
            {"0020,0011", "2"},
            {"0020,0013", "9"},
            {"0008,0080", "Riverside ENT Clinic"},
            {"0028,0008", clipFrames},  // the frames ffprobe counts in the clip
            {"0018,1063", c.frameTime},
            {"0018,0040", c.cineRate},
            {"0028,0009", "(0018,1063)"},
            {"0028,0002", "3"},
            {"0028,0004", "YBR_PARTIAL_420"},
            {"0028,0010", std::to_string(c.height)},
            {"0028,0011", std::to_string(c.width)},
            {"0028,0100", "8"},
            {"0028,0101", "8"},
            {"0028,0102", "7"},
            {"0028,0103", "0"},
            {"0028,0006", "0"},
            {"0028,2110", "01"},
            {"0028,2114", "ISO_14496_10"},
        };
        std::map<std::string, std::string> dumped = dicom_test::Dumped(out_);
        for (const Expected& e : attributes) EXPECT_EQ(dumped[e.tag], e.value) << e.tag;
        for (const char* tag : {"0010,0010", "0010,0030", "0010,0040", "0008,0090", "0008,0050"})
            EXPECT_EQ(dumped[tag], "(no value available)") << tag;

        // One fragment after an empty offset table: the whole stream, in the byte stream format.
        unsigned long offsetTable = 1;
        const std::vector<std::string> fragments =
            dicom_test::Fragments(out_, EXS_MPEG4HighProfileLevel4_1, &offsetTable);
        EXPECT_EQ(offsetTable, 0u);
        ASSERT_EQ(fragments.size(), 1u);
        EXPECT_EQ(fragments[0].compare(0, 4, std::string("\0\0\0\1", 4)), 0) << "no start code first";
        const std::string stream = save_.path() + "stream.h264";
        ASSERT_TRUE(WriteBytes(stream, fragments[0]));
        std::map<std::string, std::string> probed = Probed(stream, "h264");
        EXPECT_EQ(probed["codec_name"], "h264");
        EXPECT_EQ(probed["profile"], "High");
        EXPECT_EQ(probed["level"], "41");
        EXPECT_EQ(probed["pix_fmt"], "yuv420p");
        EXPECT_EQ(probed["width"], std::to_string(c.width));
        EXPECT_EQ(probed["height"], std::to_string(c.height));
        EXPECT_EQ(probed["nb_read_frames"], clipFrames);
    }
}

TEST(VideoLevel, SizesAndRatesBeyondLevel41AreNamed) {
    struct Case {
        int width;
        int height;
        double fps;
        bool fits;
    };
    const Case cases[] = {
        {1920, 1080, 30, true},  {1920, 1080, 29.97, true}, {1280, 720, 60, true},  {640, 480, 60, true},
        {1920, 1080, 31, false}, {1920, 1080, 60, false},   {1280, 720, 70, false}, {2048, 1080, 25, false},
        {1920, 1200, 25, false}, {3840, 2160, 30, false},   {640, 480, 0, false},
    };
    for (const Case& c : cases) {
        const std::string problem = dicom::Level41Problem(c.width, c.height, c.fps);
        EXPECT_EQ(problem.empty(), c.fits)
            << c.width << " x " << c.height << " at " << c.fps << ": " << problem;
    }
}

TEST_F(VideoObject, AClipBeyondTheLevelIsRefusedAndNothingIsLeft) {
    struct Case {
        int width;
        int height;
        double fps;
        const char* mentions;
    };
    const Case cases[] = {
        {2048, 1080, 25, "2048 x 1080"},
        {1920, 1080, 60, "1920 x 1080 at 60 frames a second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mentions);
        ASSERT_TRUE(WriteTestClip(input_.capturePath, c.width, c.height, c.fps, 3));
        const dicom::ObjectResult result = dicom::WriteVideoObject(input_, out_);
        EXPECT_NE(result.error.find("The recording " + input_.capturePath + " cannot be archived"),
                  std::string::npos)
            << result.error;
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("level 4.1"), std::string::npos) << result.error;
        ExpectNothingAtTarget();
    }
}

TEST_F(VideoObject, TheEncodeRunsAtTheLowestPriorityAndCanBeCancelled) {
    ASSERT_TRUE(WriteTestClip(input_.capturePath, 320, 240, 30, 40));
    const int callerNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    const int callerPolicy = ::sched_getscheduler(0);
    std::stop_source stop;
    long long calls = 0;
    std::vector<int> policies;
    std::vector<int> nices;
    const dicom::ObjectResult result =
        dicom::WriteVideoObject(input_, out_, stop.get_token(), [&](long long frames) {
            ++calls;
            EXPECT_EQ(frames, calls);
            policies.push_back(::sched_getscheduler(0));
            nices.push_back(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())));
            if (frames == 5) stop.request_stop();
        });
    EXPECT_NE(result.error.find("The archiving of " + input_.capturePath + " was cancelled"),
              std::string::npos)
        << result.error;
    EXPECT_EQ(calls, 5) << "frames encoded after the stop";
    EXPECT_EQ(policies, std::vector<int>(5, SCHED_IDLE));
    EXPECT_EQ(nices, std::vector<int>(5, 19));
    ExpectNothingAtTarget();
    // The caller's thread keeps its own priority.
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())), callerNice);
    EXPECT_EQ(::sched_getscheduler(0), callerPolicy);

    // A stop asked for before the start writes nothing at all.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_NE(dicom::WriteVideoObject(input_, out_, stopped.get_token()).error.find("was cancelled"),
              std::string::npos);
    ExpectNothingAtTarget();
}

// On a busy machine the lowest-priority encode gets next to no time, and its frame in hand may take many
// seconds: a stop must not wait for it. Here every thread runs on one core beside a thread that spins, so the
// encode starves. The call returns while the encoding thread still holds its work file; once the spinning
// ends, the thread finishes on its own and removes it.
TEST_F(VideoObject, AStopDoesNotWaitForAStarvedEncode) {
    ASSERT_TRUE(WriteTestClip(input_.capturePath, 1920, 1080, 30, 8));
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);  // the threads made from here on inherit it
    std::atomic<bool> spin{true};
    std::atomic<long long> framesDone{0};
    std::stop_source stop;
    std::thread spinner([&spin] {
        while (spin.load(std::memory_order_relaxed)) {
        }
    });
    dicom::ObjectResult result;
    std::thread caller([&] {
        result = dicom::WriteVideoObject(input_, out_, stop.get_token(),
                                         [&](long long frames) { framesDone = frames; });
    });
    // The first frames go through (the spinner yields now and then); then the stop.
    while (framesDone.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.request_stop();
    caller.join();
    const bool workFileThere = std::filesystem::exists(out_ + ".h264.partial");
    spin = false;
    spinner.join();
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_NE(result.error.find("was cancelled"), std::string::npos) << result.error;
    EXPECT_TRUE(workFileThere) << "the call waited for the encoding thread to end";
    // The encoding thread ends its frame and cleans up by itself.
    for (int i = 0; i < 600 && std::filesystem::exists(out_ + ".h264.partial"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ExpectNothingAtTarget();
}

TEST_F(VideoObject, WhatIsNoRecordingIsRefusedAndNothingIsLeft) {
    ASSERT_TRUE(WriteTestClip(input_.capturePath, 160, 120, 30, 4));
    const std::string clip = ReadBytes(input_.capturePath);
    struct Case {
        const char* what;
        std::string content;  // written to the recording's name; empty: no file at all
        std::string mentions;
    };
    const Case cases[] = {
        {"missing file", "", "cannot be read as a clip"},
        {"a text file", "This is a text file, not a clip.\n", "cannot be read as a clip"},
        {"a damaged still", "\xFF\xD8\xFF\xE0 not much of a picture", "holds no pictures"},
        {"a clip cut inside its header", clip.substr(0, 200), "cannot be read as a clip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(input_.capturePath);
        if (!c.content.empty()) {
            ASSERT_TRUE(WriteBytes(input_.capturePath, c.content));
        }
        const dicom::ObjectResult result = dicom::WriteVideoObject(input_, out_);
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.error.find(input_.capturePath), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
        ExpectNothingAtTarget();
    }
    // Names that are no recording's: a still, a temporary recording, no capture name at all.
    const std::string folder = storage::YearFolder(save_.path(), kRecorded.year) + "/";
    for (const std::string& name : {folder + "0000123420240615103102.jpg",
                                    folder + "0000123421240615103102.wmv", folder + "clip.wmv"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteBytes(name, clip));
        dicom::VideoObjectInput input = input_;
        input.capturePath = name;
        const dicom::ObjectResult result = dicom::WriteVideoObject(input, out_);
        EXPECT_NE(result.error.find("Not the name of a recording: " + name), std::string::npos)
            << result.error;
        ExpectNothingAtTarget();
    }
}

TEST_F(VideoObject, AFailedWriteNamesThePathAndLeavesNothing) {
    ASSERT_TRUE(WriteTestClip(input_.capturePath, 160, 120, 30, 4));
    // The target's folder is not there.
    out_ = save_.path() + "no-such-folder/out.dcm";
    dicom::ObjectResult result = dicom::WriteVideoObject(input_, out_);
    EXPECT_NE(result.error.find(out_), std::string::npos) << result.error;
    ExpectNothingAtTarget();
    // The folder cannot be written to (an ordinary user's: root may write anywhere).
    if (::geteuid() != 0) {
        const std::string locked = save_.path() + "locked/";
        ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
        out_ = locked + "out.dcm";
        result = dicom::WriteVideoObject(input_, out_);
        EXPECT_NE(result.error.find(out_), std::string::npos) << result.error;
        ExpectNothingAtTarget();
    }
    // A folder stands at the target: the rename over it fails, and the temporary file goes.
    out_ = save_.path() + "taken.dcm";
    ASSERT_EQ(::mkdir(out_.c_str(), 0755), 0);
    result = dicom::WriteVideoObject(input_, out_);
    EXPECT_NE(result.error.find(out_), std::string::npos) << result.error;
    EXPECT_TRUE(std::filesystem::is_directory(out_));
    ExpectNoWorkFilesLeft();
}

}  // namespace
