#include "devices/camera_format.h"

#include <algorithm>
#include <cstdio>

namespace devices {

bool IsRawFormat(std::uint32_t fourcc) {
    // The uncompressed layouts libavdevice's V4L2 input delivers under a pixel format of their own (NV21
    // and YV12 it gives as other layouts, with the colours swapped or wrong).
    static constexpr std::uint32_t kRaw[] = {
        FourCc('Y', 'U', 'Y', 'V'), FourCc('U', 'Y', 'V', 'Y'), FourCc('N', 'V', '1', '2'),
        FourCc('Y', 'U', '1', '2'), FourCc('B', 'G', 'R', '3'), FourCc('R', 'G', 'B', '3'),
        FourCc('G', 'R', 'E', 'Y'),
    };
    return std::find(std::begin(kRaw), std::end(kRaw), fourcc) != std::end(kRaw);
}

bool IsJpegFormat(std::uint32_t fourcc) {
    return fourcc == FourCc('M', 'J', 'P', 'G') || fourcc == FourCc('J', 'P', 'E', 'G');
}

double IntervalRate(const FrameInterval& interval) {
    if (interval.numerator == 0 || interval.denominator == 0) return 0.0;
    return static_cast<double>(interval.denominator) / static_cast<double>(interval.numerator);
}

namespace {

double BestRate(const CameraFormat& format) {
    double best = 0.0;
    for (const FrameInterval& interval : format.intervals) best = std::max(best, IntervalRate(interval));
    return best;
}

}  // namespace

FormatChoice ChooseCameraFormat(const std::vector<CameraFormat>& formats, int width, int height, int fps) {
    const double wanted = fps > 0 ? fps * 0.99 : 0.0;
    const CameraFormat* raw = nullptr;      // first raw format reaching the rate
    const CameraFormat* jpeg = nullptr;     // first Motion JPEG format reaching the rate
    const CameraFormat* fastest = nullptr;  // highest rate at the size, raw first on a tie
    double fastestRate = -1.0;
    for (const CameraFormat& format : formats) {
        if (format.width != width || format.height != height) continue;
        const bool isRaw = IsRawFormat(format.fourcc);
        if (!isRaw && !IsJpegFormat(format.fourcc)) continue;
        const double rate = BestRate(format);
        if (rate >= wanted) {
            if (isRaw && !raw) raw = &format;
            if (!isRaw && !jpeg) jpeg = &format;
        }
        if (rate > fastestRate || (rate == fastestRate && isRaw && !IsRawFormat(fastest->fourcc))) {
            fastest = &format;
            fastestRate = rate;
        }
    }
    FormatChoice choice;
    if (const CameraFormat* reaching = raw ? raw : jpeg) {
        choice.chosen = true;
        choice.fourcc = reaching->fourcc;
        choice.rate = fps;
    } else if (fastest) {
        choice.chosen = true;
        choice.fourcc = fastest->fourcc;
        // A driver that lists no intervals leaves the rate unknown: ask for the setting and say nothing.
        choice.rateShort = fastestRate > 0.0;
        choice.rate = choice.rateShort ? fastestRate : fps;
    }
    return choice;
}

std::string RateShortText(int width, int height, double rate, int fps) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "The camera gives %dx%d at only %.4g frames per second (setting: %d).\n\n"
                  "The recording repeats frames to keep %d frames per second.",
                  width, height, rate, fps, fps);
    return text;
}

}  // namespace devices
