/*
 * Lists what a capture device can deliver by nested enumeration: pixel formats, the frame sizes of
 * each format, then the frame intervals of each size. Each level counts an index up from 0 until
 * the call answers nonzero, which ends that level only. ReadCameraFormats opens the node and hands
 * its descriptor, wrapped in a V4l2Calls, to EnumerateCameraFormats, which knows nothing but that
 * interface. No state is kept between calls, and a failure shows only as a shorter or empty list.
 */
#include "devices/v4l2_formats.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace devices {

namespace {

// A driver that never says "past the end" must not hold the camera's opening forever.
constexpr std::uint32_t kMaxEntries = 256;

// The range test comes first so that the unsigned subtraction cannot wrap. With min 160, max 1920
// and step 16, 176 passes (16 % 16 is 0) and 170 fails (10 is left over). A step of 0 or 1 admits
// every value in the range and never reaches the modulo.
bool InStep(std::uint32_t value, std::uint32_t min, std::uint32_t max, std::uint32_t step) {
    if (value < min || value > max) return false;
    return step <= 1 || (value - min) % step == 0;
}

std::vector<FrameInterval> Intervals(V4l2Calls& calls, std::uint32_t fourcc, int width, int height) {
    std::vector<FrameInterval> intervals;
    for (std::uint32_t index = 0; index < kMaxEntries; ++index) {
        v4l2_frmivalenum entry{};
        entry.index = index;
        entry.pixel_format = fourcc;
        entry.width = static_cast<std::uint32_t>(width);
        entry.height = static_cast<std::uint32_t>(height);
        // Unsupported and past the end look alike here; a size without intervals is still listed,
        // with an empty vector.
        if (calls.EnumFrameIntervals(entry) != 0) break;
        if (entry.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            intervals.push_back({entry.discrete.numerator, entry.discrete.denominator});
            continue;
        }
        // One stepwise or continuous entry describes the whole range, so its two ends are stored
        // and the loop stops. Intervals are seconds per frame: a range from 1/60 to 1/5 puts the
        // highest frame rate first.
        intervals.push_back({entry.stepwise.min.numerator, entry.stepwise.min.denominator});
        intervals.push_back({entry.stepwise.max.numerator, entry.stepwise.max.denominator});
        break;
    }
    return intervals;
}

class NodeCalls : public V4l2Calls {
public:
    explicit NodeCalls(int fd) : m_fd(fd) {}
    int EnumFormat(v4l2_fmtdesc& format) override { return Call(VIDIOC_ENUM_FMT, &format); }
    int EnumFrameSizes(v4l2_frmsizeenum& size) override { return Call(VIDIOC_ENUM_FRAMESIZES, &size); }
    int EnumFrameIntervals(v4l2_frmivalenum& interval) override {
        return Call(VIDIOC_ENUM_FRAMEINTERVALS, &interval);
    }

private:
    int Call(unsigned long request, void* arg) {
        int result;
        // A signal can interrupt the ioctl with EINTR. Without the retry the loops above would
        // take that for the end of a list and drop the remaining entries.
        do {
            result = ::ioctl(m_fd, request, arg);
        } while (result == -1 && errno == EINTR);
        return result;
    }
    int m_fd;
};

}  // namespace

std::vector<CameraFormat> EnumerateCameraFormats(V4l2Calls& calls, int wantedWidth, int wantedHeight) {
    std::vector<CameraFormat> formats;
    for (std::uint32_t f = 0; f < kMaxEntries; ++f) {
        v4l2_fmtdesc desc{};
        desc.index = f;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (calls.EnumFormat(desc) != 0) break;
        for (std::uint32_t s = 0; s < kMaxEntries; ++s) {
            v4l2_frmsizeenum size{};
            size.index = s;
            size.pixel_format = desc.pixelformat;
            if (calls.EnumFrameSizes(size) != 0) break;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                const int width = static_cast<int>(size.discrete.width);
                const int height = static_cast<int>(size.discrete.height);
                formats.push_back(
                    {desc.pixelformat, width, height, Intervals(calls, desc.pixelformat, width, height)});
                continue;
            }
            const v4l2_frmsize_stepwise& range = size.stepwise;
            // Both sizes must be positive before the casts, since a negative int would turn into a
            // huge unsigned value. When the wanted size does not fit, the range adds nothing, so
            // the format may be absent from the result.
            if (wantedWidth > 0 && wantedHeight > 0 &&
                InStep(static_cast<std::uint32_t>(wantedWidth), range.min_width, range.max_width,
                       range.step_width) &&
                InStep(static_cast<std::uint32_t>(wantedHeight), range.min_height, range.max_height,
                       range.step_height)) {
                formats.push_back({desc.pixelformat, wantedWidth, wantedHeight,
                                   Intervals(calls, desc.pixelformat, wantedWidth, wantedHeight)});
            }
            break;  // a range is the only entry of its format
        }
    }
    return formats;
}

std::vector<CameraFormat> ReadCameraFormats(const std::string& node, int wantedWidth, int wantedHeight) {
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    // NodeCalls only borrows the descriptor; it is closed below, once the enumeration is over.
    NodeCalls calls(fd);
    std::vector<CameraFormat> formats = EnumerateCameraFormats(calls, wantedWidth, wantedHeight);
    ::close(fd);
    return formats;
}

}  // namespace devices
