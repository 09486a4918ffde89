// The pure rules of save as and of the export's progress display.
#include <vector>

#include <gtest/gtest.h>

#include "playback/export_progress_rule.h"
#include "playback/save_as_plan.h"

namespace {

// Plays the part of the export loop: reports the frames written one by one and feeds the last
// shown value back in. A negative answer means there is nothing new to show.
std::vector<int> Shown(long long frames, long long upTo) {
    std::vector<int> shown;
    int last = 0;
    for (long long written = 1; written <= upTo; ++written) {
        const int p = playback::ExportProgressAfter(written, frames, last);
        if (p >= 0) {
            shown.push_back(p);
            last = p;
        }
    }
    return shown;
}

TEST(ExportProgress, A95FrameClipShowsEveryTenthFrameAnd100AtTheEnd) {
    // Looks at every tenth frame and truncates: 20 * 100 / 95 = 21 and 90 * 100 / 95 = 94. Frame
    // 95 is no tenth frame, but as the last one it still brings 100.
    EXPECT_EQ(Shown(95, 95), (std::vector<int>{10, 21, 31, 42, 52, 63, 73, 84, 94, 100}));
}

TEST(ExportProgress, AnUnchangedPercentageIsNotShownAgain) {
    // 1000 frames: every tenth frame is one more percent; 5000 frames: only every fiftieth frame is.
    EXPECT_EQ(Shown(1000, 1000).size(), 100u);
    const std::vector<int> slow = Shown(5000, 5000);
    EXPECT_EQ(slow.size(), 100u);
    // Up to frame 40 the value is 0, the same as the starting one, so the first value shown is 1,
    // at frame 50.
    EXPECT_EQ(slow.front(), 1);
    EXPECT_EQ(slow.back(), 100);
}

TEST(ExportProgress, AClipWithoutLengthCyclesTheBarEveryThirtyFrames) {
    // A length of 0 means unknown. One step per 30 frames gives 3030 / 30 = 101 values; the
    // hundredth, at frame 3000, wraps from 99 to 0.
    const std::vector<int> shown = Shown(0, 3030);
    ASSERT_EQ(shown.size(), 101u);
    EXPECT_EQ(shown[0], 1);
    EXPECT_EQ(shown[1], 2);
    EXPECT_EQ(shown[98], 99);
    EXPECT_EQ(shown[99], 0) << "after 3000 frames the bar starts again";
    EXPECT_EQ(shown[100], 1);
}

TEST(ExportProgress, AClipLongerThanItsContainerSaidStaysAt100) {
    // 120 of 100 frames is capped at 100. That is shown if the bar stood at 90, but not if it
    // already stood at 100.
    EXPECT_EQ(playback::ExportProgressAfter(120, 100, 100), -1);
    EXPECT_EQ(playback::ExportProgressAfter(120, 100, 90), 100);
}

// Expected plan for one source path. The sentence is printed as the trace when a row fails.
struct PlanCase {
    const char* sentence;
    std::string source;
    bool exportMp4;
    std::string name, suffix, filter;
};

TEST(SaveAsPlan, Table) {
    // .wmv and .avi sources, in either letter case, are exported as .mp4 and get two filter
    // entries; the others keep their extension. The long name has 64 characters with its
    // extension, so the cut at 49 removes ".jpg" as well, which leaves no suffix and the filter
    // for any file.
    const PlanCase cases[] = {
        {"a recording proposes its name as .mp4", "/s/gazou/2024/0000123420240615103045.wmv", true,
         "0000123420240615103045.mp4", "mp4", "movie (*.mp4);;H.264 movie (*.mp4)"},
        {"a temporary recording too", "/s/gazou/2024/0000123421240615103045.wmv", true,
         "0000123421240615103045.mp4", "mp4", "movie (*.mp4);;H.264 movie (*.mp4)"},
        {"an .AVI recording is exported", "/s/2019/12345620190101000000.AVI", true,
         "12345620190101000000.mp4", "mp4", "movie (*.mp4);;H.264 movie (*.mp4)"},
        {"a still proposes its own name", "/s/gazou/2024/0000123420240615103045.jpg", false,
         "0000123420240615103045.jpg", "jpg", "movie (*.jpg)"},
        {"an .mp4 capture is copied under its own extension", "/s/2024/0000123420240615103045.mp4", false,
         "0000123420240615103045.mp4", "mp4", "movie (*.mp4)"},
        {"a long name is cut to 49 characters", "/x/" + std::string(60, 'a') + ".jpg", false,
         std::string(49, 'a'), "", "* (*)"},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        const playback::SaveAsPlan plan = playback::SaveAsPlanFor(c.source);
        EXPECT_EQ(plan.exportMp4, c.exportMp4);
        EXPECT_EQ(plan.defaultName, c.name);
        EXPECT_EQ(plan.defaultSuffix, c.suffix);
        EXPECT_EQ(plan.filter, c.filter);
    }
}

}  // namespace
