// The clip reader on a real "WMV2" recording of numbered frames: what it says of the clip, and that a jump
// lands on exactly the frame asked for, forwards and backwards.
#include "media/av_clip_reader.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playback/av_frame_support.h"
#include "playback/clip_support.h"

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

    static int ReadNumber(media::AvClipReader& reader) {
        media::AvFramePtr frame = media::NewAvFrame();
        if (!reader.read(frame.get())) return -1;
        return clips::FrameNumber(avframes::ToBgr(*frame));
    }

    static clips::TempDir* s_root;
};

clips::TempDir* AvClipReaderTest::s_root = nullptr;

TEST_F(AvClipReaderTest, TellsRateAndLengthAndReadsInOrder) {
    media::AvClipReader reader;
    ASSERT_TRUE(reader.open(Clip()));
    EXPECT_DOUBLE_EQ(reader.fps(), 25.0);
    EXPECT_EQ(reader.frameCount(), 900);
    for (int n = 0; n < 30; ++n) ASSERT_EQ(ReadNumber(reader), n);
}

TEST_F(AvClipReaderTest, AJumpLandsOnTheFrameAskedFor) {
    // In order, one reader: jumps forwards past key frames, near ones, and back.
    const int targets[] = {0, 1, 11, 12, 13, 450, 455, 899, 100, 0, 898};
    media::AvClipReader reader;
    ASSERT_TRUE(reader.open(Clip()));
    for (const int target : targets) {
        SCOPED_TRACE("frame " + std::to_string(target));
        ASSERT_TRUE(reader.seekToFrame(target));
        EXPECT_EQ(ReadNumber(reader), target);
        EXPECT_EQ(ReadNumber(reader), target + 1 < 900 ? target + 1 : -1);
    }
    EXPECT_FALSE(reader.seekToFrame(900)) << "past the last frame";
}

TEST_F(AvClipReaderTest, AJumpIntoFramesAlreadyReadStartsAtTheKeyFrameRightBeforeIt) {
    // Key frames come every 12 frames; the container's own index has one entry a second (25 frames). In
    // the small clip several frames share one of the container's packets; in the larger one every frame
    // spans several, as a camera's frames do.
    const std::string larger = s_root->path() + "0000123421240615103046.wmv";
    ASSERT_TRUE(clips::WriteClip(larger, 300, {320, 240}, 25));
    struct Case {
        std::string clip;
        int frames;
        std::vector<int> targets;
    };
    const Case cases[] = {
        {Clip(), 900, {455, 23, 24, 35, 899, 610, 600, 611, 12, 300}},
        {larger, 300, {155, 23, 24, 35, 299, 110, 100, 111, 12, 200}},
    };
    for (const Case& c : cases) {
        media::AvClipReader learned;
        ASSERT_TRUE(learned.open(c.clip));
        for (int n = 0; n < c.frames; ++n) ASSERT_EQ(ReadNumber(learned), n);
        int fresherDecodedMore = 0;
        for (const int target : c.targets) {
            SCOPED_TRACE(c.clip + ", frame " + std::to_string(target));
            const long long before = learned.framesDecoded();
            ASSERT_TRUE(learned.seekToFrame(target));
            EXPECT_LE(learned.framesDecoded() - before, 12) << "decoded from further back than the key frame";
            EXPECT_EQ(ReadNumber(learned), target);
            EXPECT_EQ(ReadNumber(learned), target + 1 < c.frames ? target + 1 : -1);

            // A reader that has not read the clip jumps by the container's index alone.
            media::AvClipReader fresh;
            ASSERT_TRUE(fresh.open(c.clip));
            ASSERT_TRUE(fresh.seekToFrame(target));
            EXPECT_EQ(ReadNumber(fresh), target);
            if (fresh.framesDecoded() - 1 > 12) ++fresherDecodedMore;
        }
        // The key frames learned are what makes the difference.
        EXPECT_GE(fresherDecodedMore, 3) << c.clip;
    }
}

TEST_F(AvClipReaderTest, AFileThatIsNoVideoDoesNotOpen) {
    const std::string path = s_root->path() + "not_a_video.wmv";
    std::ofstream(path, std::ios::binary) << "this is not a video";
    media::AvClipReader reader;
    EXPECT_FALSE(reader.open(path));
    EXPECT_FALSE(reader.open(s_root->path() + "missing.wmv"));
}

}  // namespace
