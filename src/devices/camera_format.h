#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devices {

// One frame interval a camera offers, in seconds per frame (V4L2 gives 1/30 as 1 and 30; an NTSC
// capture card gives 1001 and 30000).
struct FrameInterval {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
};

// One pixel format at one frame size with the frame intervals the camera offers for it.
struct CameraFormat {
    std::uint32_t fourcc = 0;
    int width = 0;
    int height = 0;
    std::vector<FrameInterval> intervals;
};

constexpr std::uint32_t FourCc(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}

// Uncompressed formats taken as they come and only converted to BGR: no decoding cost and no compression
// loss.
bool IsRawFormat(std::uint32_t fourcc);
// Motion JPEG, decoded frame by frame.
bool IsJpegFormat(std::uint32_t fourcc);

// Frames per second of an interval; 0 for an empty one.
double IntervalRate(const FrameInterval& interval);

struct FormatChoice {
    // False when the camera lists no format the back end can use at the capture size: it is then opened
    // as it comes and left to pick a size of its own.
    bool chosen = false;
    std::uint32_t fourcc = 0;
    double rate = 0.0;       // the frame rate to ask for
    bool rateShort = false;  // no format gives the configured rate at the capture size; `rate` is the best
};

// The format that delivers width x height at fps: a raw one when it can, else Motion JPEG, in the
// camera's own order within each kind. USB cameras typically give raw full HD at only 5 or 6 frames per
// second and Motion JPEG at 30, so asking the back end (which prefers raw) for the size alone gives a
// stuttering picture. When no format reaches fps, the one with the highest rate at that size (raw on a
// tie) and that rate. A rate within 1 % of fps counts as fps (29.97 for 30).
FormatChoice ChooseCameraFormat(const std::vector<CameraFormat>& formats, int width, int height, int fps);

// What the examiner is told once when the camera cannot keep the configured rate at the capture size.
std::string RateShortText(int width, int height, double rate, int fps);

}  // namespace devices
