// What a camera is opened with: the options handed to libavdevice's video4linux2 input.
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}

#include "devices/camera_input_options.h"
#include "media/av_library.h"

namespace {

using devices::CameraFormat;
using devices::CameraInputOptions;
using devices::CameraInputOptionsFor;
using devices::FormatChoice;
using devices::FourCc;

struct OptionCase {
    const char* what;
    // When a format is chosen, its rate goes into the options, not the setting's: a choice at 10
    // with a setting of 30 gives "10".
    FormatChoice choice;
    // The setting. Its fps is used when nothing was chosen, and zeros leave the size and the rate
    // out of the options altogether.
    int width, height, fps;
    CameraInputOptions expected;
};

// Rates are compared as text, so their formatting matters: 30.0 becomes "30", 7.5 stays "7.5" and
// 30000/1001, which is 29.97003 and so on, becomes "29.97".
TEST(CameraInputOptions, TableOfChoices) {
    const std::uint32_t mjpg = FourCc('M', 'J', 'P', 'G'), yuyv = FourCc('Y', 'U', 'Y', 'V');
    const OptionCase cases[] = {
        {"Motion JPEG at the setting", {true, mjpg, 30.0, false}, 1920, 1080, 30,
         {{"input_format", "mjpeg"}, {"video_size", "1920x1080"}, {"framerate", "30"}}},
        {"raw YUYV at the best rate of a slow camera", {true, yuyv, 10.0, true}, 1280, 720, 30,
         {{"input_format", "yuyv422"}, {"video_size", "1280x720"}, {"framerate", "10"}}},
        {"the other JPEG fourcc at an NTSC rate", {true, FourCc('J', 'P', 'E', 'G'), 30000.0 / 1001, true}, 720,
         480, 30, {{"input_format", "mjpeg"}, {"video_size", "720x480"}, {"framerate", "29.97"}}},
        {"a fractional rate", {true, FourCc('N', 'V', '1', '2'), 7.5, true}, 640, 480, 15,
         {{"input_format", "nv12"}, {"video_size", "640x480"}, {"framerate", "7.5"}}},
        {"nothing chosen: size and the setting's rate", {}, 640, 480, 25,
         {{"video_size", "640x480"}, {"framerate", "25"}}},
        {"nothing known at all", {}, 0, 0, 0, {}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CameraInputOptionsFor(c.choice, c.width, c.height, c.fps), c.expected);
    }
}

TEST(CameraInputOptions, AFullHdCameraIsAskedForMotionJpegAtThirty) {
    // Raw full HD at six frames per second, Motion JPEG at thirty: the choice and the options together.
    const std::vector<CameraFormat> listed = {
        {FourCc('Y', 'U', 'Y', 'V'), 1920, 1080, {{1, 6}}},
        {FourCc('M', 'J', 'P', 'G'), 1920, 1080, {{1, 30}}},
    };
    const FormatChoice choice = devices::ChooseCameraFormat(listed, 1920, 1080, 30);
    const CameraInputOptions expected = {
        {"input_format", "mjpeg"}, {"video_size", "1920x1080"}, {"framerate", "30"}};
    // The choice is passed on exactly as it was made, so this also fails if the two functions stop
    // agreeing on a fourcc or a rate, which the table's handwritten choices cannot show.
    EXPECT_EQ(CameraInputOptionsFor(choice, 1920, 1080, 30), expected);
}

// The names are plain strings, so a misspelt one would still compile. Looking each up in libav's
// own tables catches it without a camera.
TEST(CameraInputOptions, EveryFormatTheChoiceTakesHasANameLibavKnows) {
    const std::uint32_t fourccs[] = {
        FourCc('Y', 'U', 'Y', 'V'), FourCc('U', 'Y', 'V', 'Y'), FourCc('N', 'V', '1', '2'),
        FourCc('Y', 'U', '1', '2'), FourCc('B', 'G', 'R', '3'), FourCc('R', 'G', 'B', '3'),
        FourCc('G', 'R', 'E', 'Y'), FourCc('M', 'J', 'P', 'G'), FourCc('J', 'P', 'E', 'G'),
        FourCc('N', 'V', '2', '1'), FourCc('Y', 'V', '1', '2'), FourCc('H', '2', '6', '4'),
    };
    // The predicates pick the check for each code, so a code wrongly classed as raw would still
    // pass here if libav knows its name. That is why two codes are tested directly after the loop.
    for (const std::uint32_t fourcc : fourccs) {
        const std::string name = devices::InputFormatName(fourcc);
        // The label shows the code's four bytes as characters; the length is given because no
        // terminating zero follows them.
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&fourcc), 4) + " as \"" + name + "\"");
        if (devices::IsRawFormat(fourcc)) {
            // Raw formats are named as pixel formats and JPEG ones as a codec, hence the two
            // different lookups.
            EXPECT_NE(av::av_get_pix_fmt(name.c_str()), AV_PIX_FMT_NONE);
        } else if (devices::IsJpegFormat(fourcc)) {
            const AVCodecDescriptor* codec = av::avcodec_descriptor_get_by_name(name.c_str());
            // Must stop the test here, since the next line reads through the pointer.
            ASSERT_NE(codec, nullptr);
            EXPECT_EQ(codec->id, AV_CODEC_ID_MJPEG);
        } else {
            // Not chosen by the format choice, so never asked for.
            EXPECT_EQ(name, "");
        }
    }
    // The input gives these two as other layouts: they are not offered as raw formats.
    EXPECT_FALSE(devices::IsRawFormat(FourCc('N', 'V', '2', '1')));
    EXPECT_FALSE(devices::IsRawFormat(FourCc('Y', 'V', '1', '2')));
}

}  // namespace
