#pragma once

#include <cstddef>
#include <memory>

#include <opencv2/core.hpp>

#include "media/yuv_frame.h"

namespace capture {

// A frame as the picture area paints it: already at the area's size and, for a colour frame, as 4-byte
// B, G, R, 255 pixels, the screen's own 32-bit layout, so that painting it is a plain copy with no
// conversion. Shared read-only between the worker that made it and the window that paints it.
using DisplayFrame = std::shared_ptr<const cv::Mat>;

// How many times a picture of size `from` is first halved on the way to size `to`: while it is at least twice
// the target in both directions (and both sides are even). Each halving averages 2 x 2 pixels, so every
// camera pixel counts and fine vessels or the stamp's thin strokes do not shimmer; the rest of the way, less
// than a factor of two, and any enlargement, is linear interpolation. Averaging straight to an arbitrary
// size would cost several times more per full-HD frame.
int DisplayHalvings(cv::Size from, cv::Size to);

// The type of the display picture of a frame of type `frameType`: CV_8UC4 for a BGR frame, otherwise the
// same.
int DisplayType(int frameType);

// `frame` brought to `size` that way and to DisplayType, written into `out` (reused when it has the right
// size and type; `scratch` holds the intermediate pictures between calls).
void ScaleForDisplay(const cv::Mat& frame, cv::Size size, cv::Mat& out, cv::Mat (&scratch)[3]);

// Brings frames to the picture area's size once, on the thread that publishes them, so that painting is a
// plain copy. The scaled pictures live in a few buffers of the scaler's own, each used again only after
// everyone who held a picture in it has let go, so a frame the window still paints is never written
// into. Safe to use from several threads.
class DisplayScaler {
public:
    DisplayScaler();

    // `frame` at `size` as ScaleForDisplay makes it; a frame of another type than BGR that already has the
    // size is shared, not copied. The frame is only read. An empty frame or size gives no picture.
    DisplayFrame scale(const cv::Mat& frame, cv::Size size);
    // A live yuv420p frame brought to `size` and converted (media::YuvScaler::scaleToBgra), as 4-byte
    // B, G, R, 255 pixels. The frame is only read.
    DisplayFrame scale(const media::YuvFrame& frame, cv::Size size);

    // How many buffers the scaler has allocated so far.
    std::size_t buffersMade() const;

private:
    struct Pool;
    // A buffer of the pool's for a picture of the size and type (rows padded when `padded`), or a new one.
    std::unique_ptr<cv::Mat> buffer(cv::Size size, int type, bool padded);
    DisplayFrame handOut(std::unique_ptr<cv::Mat> buffer);

    std::shared_ptr<Pool> m_pool;
};

}  // namespace capture
