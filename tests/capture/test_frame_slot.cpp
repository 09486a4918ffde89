/*
 * Exercises FrameSlot, which takes frames from a publisher and hands the newest one to readers
 * together with a BGRA picture scaled to the display size. The tests publish BGR or YUV frames and
 * then check three things: that the stored frame shares its pixels with the published one, that
 * the display picture follows the current size, and that the sequence number counts publishes. The
 * last test runs a publishing thread against a reader to show that a picture already taken stays
 * unchanged.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "capture/frame_slot.h"
#include "pixel_checks.h"
#include "yuv_support.h"

namespace {

using capture::FrameSlot;
using capture_test::SamePixels;

// Random noise under the number makes any difference in scaling or any mixed-up frame show in a
// pixel comparison.
cv::Mat NumberedFrame(cv::Size size, int seed) {
    cv::Mat frame(size, CV_8UC3);
    // The upper bound of randu is exclusive, so 256 gives the full range 0 to 255.
    cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
    cv::putText(frame, std::to_string(seed), {10, size.height / 2}, cv::FONT_HERSHEY_SIMPLEX, 2.0,
                cv::Scalar(255, 255, 255), 3);
    return frame;
}

TEST(FrameSlot, PublishesTheFullFrameAndACopyAtTheDisplaySize) {
    FrameSlot slot;
    slot.setDisplaySize({566, 318});
    const cv::Mat frame = NumberedFrame({1920, 1080}, 1);
    // A plain cv::Mat copy would share the pixels and change along with them; only a clone can
    // show that publishing left the frame alone.
    const cv::Mat before = frame.clone();
    slot.publish(frame);

    const FrameSlot::Newest newest = slot.newest();
    EXPECT_EQ(newest.sequence, 1u);
    // Equal data pointers prove sharing, which equal pixels would not.
    EXPECT_EQ(newest.frame.data, frame.data) << "stills and recordings keep the very frame, not a copy";
    EXPECT_TRUE(SamePixels(newest.frame, before)) << "the full-size frame is untouched";
    EXPECT_EQ(slot.latest().data, frame.data);
    // ASSERT rather than EXPECT, because the lines below dereference the picture.
    ASSERT_TRUE(newest.display);
    EXPECT_EQ(newest.display->size(), cv::Size(566, 318));
    cv::Mat half, scaled, expected;
    // The expected picture is built in two steps: 1920x1080 is halved by area averaging to
    // 960x540, then brought to 566x318 bilinearly. A second halving, to 480x270, would already be
    // smaller than the target.
    cv::resize(before, half, {960, 540}, 0, 0, cv::INTER_AREA);
    cv::resize(half, scaled, {566, 318}, 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(scaled, expected, cv::COLOR_BGR2BGRA);
    EXPECT_TRUE(SamePixels(*newest.display, expected));
}

TEST(FrameSlot, PublishesALiveFrameAsItIsAndItsScreenPicture) {
    FrameSlot slot;
    slot.setDisplaySize({566, 318});
    const media::YuvFrame frame = capture_test::ToYuv(NumberedFrame({1920, 1080}, 1));
    const cv::Mat before = frame.buffer().clone();
    slot.publish(frame);

    const FrameSlot::Newest newest = slot.newest();
    EXPECT_EQ(newest.sequence, 1u);
    // Plane 0 is the luma plane; the same address means that the pixels were not copied.
    EXPECT_EQ(newest.yuv.data(0), frame.data(0)) << "stills and recordings keep the very frame, not a copy";
    EXPECT_TRUE(newest.frame.empty());
    EXPECT_TRUE(SamePixels(frame.buffer(), before)) << "the frame is untouched";
    EXPECT_EQ(slot.latestYuv().data(0), frame.data(0));
    ASSERT_TRUE(newest.display);
    EXPECT_EQ(newest.display->size(), cv::Size(566, 318));
    EXPECT_EQ(newest.display->type(), CV_8UC4);
    // Asked for in BGR, the live frame is converted.
    cv::Mat bgr;
    ASSERT_TRUE(media::YuvToBgr(frame, bgr));
    EXPECT_TRUE(SamePixels(slot.latest(), bgr));

    // A new area size brings it to that size at once; a BGR frame published after it replaces it.
    slot.setDisplaySize({320, 180});
    EXPECT_EQ(slot.newest().display->size(), cv::Size(320, 180));
    // The slot holds one kind of frame at a time, so publishing BGR must empty the YUV side, or
    // readers would get a stale live frame.
    slot.publish(NumberedFrame({640, 360}, 2));
    EXPECT_TRUE(slot.newest().yuv.empty());
    EXPECT_TRUE(slot.latestYuv().empty());
    // Published again so that clear() has a live frame and its picture to drop.
    slot.publish(frame);
    slot.clear();
    EXPECT_TRUE(slot.newest().yuv.empty());
    EXPECT_FALSE(slot.newest().display);
}

TEST(FrameSlot, WithoutADisplaySizeOnlyTheFrameIsKept) {
    FrameSlot slot;
    slot.publish(NumberedFrame({320, 240}, 1));
    EXPECT_FALSE(slot.newest().display);
    EXPECT_FALSE(slot.newest().frame.empty());
}

TEST(FrameSlot, ANewDisplaySizeBringsTheFrameOnShowToItAtOnce) {
    FrameSlot slot;
    slot.setDisplaySize({400, 300});
    const cv::Mat frame = NumberedFrame({1280, 720}, 2);
    slot.publish(frame);
    // A paused player publishes nothing more: the resized area still gets the frame at its new size.
    slot.setDisplaySize({800, 450});
    FrameSlot::Newest newest = slot.newest();
    ASSERT_TRUE(newest.display);
    EXPECT_EQ(newest.display->size(), cv::Size(800, 450));
    // Resizing makes a new picture of the same frame, so the sequence stays at 1; the publish
    // below takes it to 2.
    EXPECT_EQ(newest.sequence, 1u);
    EXPECT_EQ(newest.frame.data, frame.data);

    // The next publish follows the new size as well.
    slot.publish(NumberedFrame({1280, 720}, 3));
    newest = slot.newest();
    EXPECT_EQ(newest.display->size(), cv::Size(800, 450));
    EXPECT_EQ(newest.sequence, 2u);
}

TEST(FrameSlot, ClearDropsBoth) {
    FrameSlot slot;
    slot.setDisplaySize({100, 50});
    slot.publish(NumberedFrame({640, 360}, 1));
    slot.clear();
    EXPECT_TRUE(slot.newest().frame.empty());
    EXPECT_FALSE(slot.newest().display);
}

// The window keeps painting the picture it took while the worker publishes on: that picture never changes.
TEST(FrameSlot, APictureTheWindowHoldsNeverChangesWhileFramesArrive) {
    FrameSlot slot;
    slot.setDisplaySize({320, 180});
    std::atomic<bool> run{true};
    // Each turn publishes a newly allocated frame, so the worker itself never writes into pixels
    // that the slot has been given.
    std::thread worker([&] {
        int seed = 0;
        while (run.load()) slot.publish(NumberedFrame({640, 360}, ++seed));
    });
    while (slot.sequence() == 0) std::this_thread::yield();
    // Fifty turns of at least 2 ms each leave the worker time to publish while a picture is held.
    for (int i = 0; i < 50; ++i) {
        const FrameSlot::Newest newest = slot.newest();
        ASSERT_TRUE(newest.display);
        // A deep copy to compare with; newest.display still refers to the slot's own picture.
        const cv::Mat copy = newest.display->clone();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(SamePixels(*newest.display, copy)) << "turn " << i;
    }
    // The worker loops until the flag drops, so this must come before join(), which in turn must
    // come before the slot it uses goes out of scope.
    run = false;
    worker.join();
}

}  // namespace
