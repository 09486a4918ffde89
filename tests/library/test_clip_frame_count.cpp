// What the library reads of a recording without the player: the frame count a change of ID compares, and
// the first frame a cell shows. The recordings are the program's own (the capture's recording writer, frames
// repeated as the schedule repeats them); ffprobe, decoding every frame, is the independent count.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture/recording_writer.h"
#include "capture/yuv_support.h"
#include "library/clip_frame_count.h"
#include "library/decode.h"
#include "playback/clip_support.h"

namespace {

struct Recording {
    double fps;
    std::vector<int> repeats;  // how many times each new frame is written
};

TEST(ClipFrameCount, EqualsWhatFfprobeDecodesFromTheProgramsRecordings) {
    clips::TempDir dir;
    const cv::Size size(160, 120);
    const Recording recordings[] = {
        {30, std::vector<int>(30, 1)},
        {30, {1, 3, 1, 1, 2, 1, 5, 1, 1, 1, 7, 1, 1, 1}},
        {25, std::vector<int>(61, 1)},
        {15, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
    };
    int index = 0;
    for (const Recording& recording : recordings) {
        const std::string path = dir.path() + "recording" + std::to_string(index++) + ".wmv";
        SCOPED_TRACE(path);
        int written = 0;
        {
            capture::RecordingWriter writer;
            ASSERT_TRUE(writer.open(path, recording.fps, size));
            int n = 0;
            for (const int times : recording.repeats) {
                writer.write(capture_test::ToYuv(clips::NumberedFrame(n++, size)), times);
                written += times;
            }
            writer.close();
        }
        const clips::Probe probe = clips::ProbeClip(path);
        ASSERT_TRUE(probe.ok);
        ASSERT_EQ(probe.frames, written);
        EXPECT_EQ(library::ClipFrameCount(path), probe.frames);

        int counted = -1;
        const library::Decoded first = library::FirstFrame(path, &counted);
        EXPECT_EQ(counted, probe.frames);
        ASSERT_EQ(first.pixels.type(), CV_8UC3);
        EXPECT_EQ(first.pixels.size(), size);
        EXPECT_EQ(first.size, size);
        EXPECT_EQ(clips::FrameNumber(first.pixels), 0);
        // The surround of the number blocks keeps its colour (BGR 40, 90, 160) through the codec and back.
        const cv::Scalar surround = cv::mean(first.pixels(cv::Rect(80, 8, 64, 40)));
        EXPECT_NEAR(surround[0], 40, 6);
        EXPECT_NEAR(surround[1], 90, 6);
        EXPECT_NEAR(surround[2], 160, 6);
    }
}

TEST(ClipFrameCount, AClipThatCannotBeReadCountsNothing) {
    clips::TempDir dir;
    const std::string text = dir.path() + "0000123420240615103045.wmv";
    std::ofstream(text) << "not a recording";
    for (const std::string& path : {text, dir.path() + "missing.wmv"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(library::ClipFrameCount(path), -1);
        int counted = 7;
        EXPECT_TRUE(library::FirstFrame(path, &counted).pixels.empty());
        EXPECT_EQ(counted, 0);
    }
}

}  // namespace
