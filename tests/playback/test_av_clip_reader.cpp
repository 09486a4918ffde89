// The clip reader on a real "WMV2" recording of numbered frames: what it says of the clip, and that a jump
// lands on exactly the frame asked for, forwards and backwards.
#include "playback/av_clip_reader.h"

#include <fstream>

#include <gtest/gtest.h>

#include "av_frame_support.h"
#include "clip_support.h"

namespace {

class AvClipReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_root = new clips::TempDir;
        ASSERT_TRUE(clips::WriteClip(Clip(), 900, {64, 48}, 25));
    }
    static void TearDownTestSuite() {
        delete s_root;
        s_root = nullptr;
    }
    static std::string Clip() { return s_root->path() + "0000123421240615103045.wmv"; }

    static int ReadNumber(playback::AvClipReader& reader) {
        playback::AvFramePtr frame = playback::NewAvFrame();
        if (!reader.read(frame.get())) return -1;
        return clips::FrameNumber(avframes::ToBgr(*frame));
    }

    static clips::TempDir* s_root;
};

clips::TempDir* AvClipReaderTest::s_root = nullptr;

TEST_F(AvClipReaderTest, TellsRateAndLengthAndReadsInOrder) {
    playback::AvClipReader reader;
    ASSERT_TRUE(reader.open(Clip()));
    EXPECT_DOUBLE_EQ(reader.fps(), 25.0);
    EXPECT_EQ(reader.frameCount(), 900);
    for (int n = 0; n < 30; ++n) ASSERT_EQ(ReadNumber(reader), n);
}

TEST_F(AvClipReaderTest, AJumpLandsOnTheFrameAskedFor) {
    // In order, one reader: jumps forwards past key frames, near ones, and back.
    const int targets[] = {0, 1, 11, 12, 13, 450, 455, 899, 100, 0, 898};
    playback::AvClipReader reader;
    ASSERT_TRUE(reader.open(Clip()));
    for (const int target : targets) {
        SCOPED_TRACE("frame " + std::to_string(target));
        ASSERT_TRUE(reader.seekToFrame(target));
        EXPECT_EQ(ReadNumber(reader), target);
        EXPECT_EQ(ReadNumber(reader), target + 1 < 900 ? target + 1 : -1);
    }
    EXPECT_FALSE(reader.seekToFrame(900)) << "past the last frame";
}

TEST_F(AvClipReaderTest, AFileThatIsNoVideoDoesNotOpen) {
    const std::string path = s_root->path() + "not_a_video.wmv";
    std::ofstream(path, std::ios::binary) << "this is not a video";
    playback::AvClipReader reader;
    EXPECT_FALSE(reader.open(path));
    EXPECT_FALSE(reader.open(s_root->path() + "missing.wmv"));
}

}  // namespace
