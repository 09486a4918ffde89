#include <map>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "devices/v4l2_formats.h"

namespace {

using devices::CameraFormat;
using devices::FourCc;

// Both codes serve as the keys of the maps below, so a test must use the same constant for the
// format list, its sizes and its intervals.
const std::uint32_t kYuyvCode = FourCc('Y', 'U', 'Y', 'V');
const std::uint32_t kMjpgCode = FourCc('M', 'J', 'P', 'G');

// Plays a camera's enumeration lists through the three calls, answering past the end with -1 like the driver.
class ListedCamera : public devices::V4l2Calls {
public:
    struct Size {
        std::uint32_t width, height;
    };
    std::vector<std::uint32_t> formats;
    std::map<std::uint32_t, std::vector<Size>> sizes;       // discrete sizes per format
    std::map<std::uint32_t, v4l2_frmsize_stepwise> ranges;  // or one range per format
    // The key is format, width, height, since a camera may offer different rates for each size of
    // each format.
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::vector<v4l2_fract>> intervals;
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, v4l2_frmival_stepwise> intervalRanges;
    int calls = 0;

    int EnumFormat(v4l2_fmtdesc& format) override {
        ++calls;
        // The buffer type is checked as well as the index: a query that does not ask for video
        // capture gets no formats at all.
        if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || format.index >= formats.size()) return -1;
        format.pixelformat = formats[format.index];
        return 0;
    }
    int EnumFrameSizes(v4l2_frmsizeenum& size) override {
        ++calls;
        // A range takes precedence over a discrete list for the same format. It is a single
        // answer, so index 0 succeeds and every later index ends the enumeration.
        if (auto range = ranges.find(size.pixel_format); range != ranges.end()) {
            if (size.index != 0) return -1;
            size.type = V4L2_FRMSIZE_TYPE_STEPWISE;
            size.stepwise = range->second;
            return 0;
        }
        // operator[] creates an empty list for a format the test gave no sizes, so the very first
        // index already fails and the format counts as having none.
        const auto& list = sizes[size.pixel_format];
        if (size.index >= list.size()) return -1;
        size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
        size.discrete.width = list[size.index].width;
        size.discrete.height = list[size.index].height;
        return 0;
    }
    int EnumFrameIntervals(v4l2_frmivalenum& interval) override {
        ++calls;
        const auto key = std::make_tuple(interval.pixel_format, interval.width, interval.height);
        // Interval ranges work like size ranges: one answer at index 0, reported as continuous,
        // with the shortest interval in stepwise.min and the longest in stepwise.max.
        if (auto range = intervalRanges.find(key); range != intervalRanges.end()) {
            if (interval.index != 0) return -1;
            interval.type = V4L2_FRMIVAL_TYPE_CONTINUOUS;
            interval.stepwise = range->second;
            return 0;
        }
        const auto& list = intervals[key];
        if (interval.index >= list.size()) return -1;
        interval.type = V4L2_FRMIVAL_TYPE_DISCRETE;
        interval.discrete = list[interval.index];
        return 0;
    }
};

// Compares numerator and denominator as they stand, without reducing or sorting, so 2/15 must come
// back as 2/15 and in the same position. The length is compared first, which keeps the indexing
// below within both lists.
bool SameIntervals(const CameraFormat& format,
                   const std::vector<std::pair<std::uint32_t, std::uint32_t>>& want) {
    if (format.intervals.size() != want.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i)
        if (format.intervals[i].numerator != want[i].first ||
            format.intervals[i].denominator != want[i].second)
            return false;
    return true;
}

// An interval is seconds per frame, so {2, 15} is 7.5 frames per second and {1, 10} is 10. Neither
// sizes nor intervals may be sorted: 1280 x 720 stays ahead of 640 x 480, and 1/10, 2/15, 1/5 keep
// their order.
TEST(EnumerateCameraFormats, ListsEveryFormatSizeAndIntervalInTheDriversOrder) {
    ListedCamera camera;
    camera.formats = {kYuyvCode, kMjpgCode};
    camera.sizes[kYuyvCode] = {{1280, 720}, {640, 480}};
    camera.sizes[kMjpgCode] = {{1280, 720}};
    camera.intervals[{kYuyvCode, 1280, 720}] = {{1, 10}, {2, 15}, {1, 5}};
    camera.intervals[{kYuyvCode, 640, 480}] = {{1, 30}};
    camera.intervals[{kMjpgCode, 1280, 720}] = {{1, 30}, {1, 15}};

    const auto formats = devices::EnumerateCameraFormats(camera, 1280, 720);
    ASSERT_EQ(formats.size(), 3u);
    EXPECT_EQ(formats[0].fourcc, kYuyvCode);
    EXPECT_EQ(formats[0].width, 1280);
    EXPECT_EQ(formats[0].height, 720);
    EXPECT_TRUE(SameIntervals(formats[0], {{1, 10}, {2, 15}, {1, 5}}));
    EXPECT_EQ(formats[1].fourcc, kYuyvCode);
    EXPECT_EQ(formats[1].width, 640);
    EXPECT_TRUE(SameIntervals(formats[1], {{1, 30}}));
    EXPECT_EQ(formats[2].fourcc, kMjpgCode);
    EXPECT_TRUE(SameIntervals(formats[2], {{1, 30}, {1, 15}}));

    // What the capture loop then asks for: Motion JPEG, since raw 720p stops at 10 frames per second.
    const auto choice = devices::ChooseCameraFormat(formats, 1280, 720, 30);
    EXPECT_EQ(choice.fourcc, kMjpgCode);
}

// A range yields at most one size here, the wanted one. For the first format 1280 = 16 + 79 x 16
// and 720 = 16 + 88 x 8, so it fits; for the second, 1280 - 640 leaves 40 over when divided by
// 100, so the format drops out and one entry remains.
TEST(EnumerateCameraFormats, RangesGiveTheWantedSizeWhenItFitsAndTheirFastestAndSlowestInterval) {
    ListedCamera camera;
    camera.formats = {kYuyvCode, kMjpgCode};
    camera.ranges[kYuyvCode] = {16, 1920, 16, 16, 1080, 8};       // 1280 and 720 lie on the steps
    camera.ranges[kMjpgCode] = {640, 1920, 100, 480, 1080, 100};  // 1280 - 640 is no multiple of 100
    // The members are min, max and step. Just the first two are expected back, 1/60 as the fastest
    // and 1/1 as the slowest.
    camera.intervalRanges[{kYuyvCode, 1280, 720}] = {{1, 60}, {1, 1}, {1, 1}};

    const auto formats = devices::EnumerateCameraFormats(camera, 1280, 720);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].fourcc, kYuyvCode);
    EXPECT_EQ(formats[0].width, 1280);
    EXPECT_EQ(formats[0].height, 720);
    EXPECT_TRUE(SameIntervals(formats[0], {{1, 60}, {1, 1}}));
}

// EnumFormat succeeds whatever the index, so the call returns only if the enumeration itself
// limits how far it counts. The list ends up empty because none of the repeated formats has a
// size.
TEST(EnumerateCameraFormats, ADriverThatNeverEndsItsListIsCutOff) {
    class Endless : public devices::V4l2Calls {
    public:
        int EnumFormat(v4l2_fmtdesc& format) override {
            format.pixelformat = FourCc('Y', 'U', 'Y', 'V');
            return 0;
        }
        int EnumFrameSizes(v4l2_frmsizeenum&) override { return -1; }
        int EnumFrameIntervals(v4l2_frmivalenum&) override { return -1; }
    } endless;
    EXPECT_TRUE(devices::EnumerateCameraFormats(endless, 640, 480).empty());
}

// The two paths fail at different stages: the first cannot be opened, while /dev/null opens but
// does not answer V4L2 requests. Both must end in an empty list.
TEST(ReadCameraFormats, ANodeThatIsNoDeviceListsNothing) {
    EXPECT_TRUE(devices::ReadCameraFormats("/nonexistent/video0", 640, 480).empty());
    EXPECT_TRUE(devices::ReadCameraFormats("/dev/null", 640, 480).empty());
}

}  // namespace
