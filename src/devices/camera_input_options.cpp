#include "devices/camera_input_options.h"

#include <cmath>
#include <cstdio>

namespace devices {

std::string InputFormatName(std::uint32_t fourcc) {
    // The raw layouts libavdevice maps one to one onto a pixel format swscale converts, and Motion JPEG
    // (either fourcc: the input tries both under the codec's name).
    static constexpr struct {
        std::uint32_t fourcc;
        const char* name;
    } kNames[] = {
        {FourCc('Y', 'U', 'Y', 'V'), "yuyv422"}, {FourCc('U', 'Y', 'V', 'Y'), "uyvy422"},
        {FourCc('N', 'V', '1', '2'), "nv12"},    {FourCc('Y', 'U', '1', '2'), "yuv420p"},
        {FourCc('B', 'G', 'R', '3'), "bgr24"},   {FourCc('R', 'G', 'B', '3'), "rgb24"},
        {FourCc('G', 'R', 'E', 'Y'), "gray"},    {FourCc('M', 'J', 'P', 'G'), "mjpeg"},
        {FourCc('J', 'P', 'E', 'G'), "mjpeg"},
    };
    for (const auto& entry : kNames)
        if (entry.fourcc == fourcc) return entry.name;
    return {};
}

namespace {

// A whole rate as it is ("30"), a fractional one to four decimals without trailing zeros ("29.97", "7.5").
std::string RateText(double rate) {
    char text[32];
    if (std::abs(rate - std::round(rate)) < 1e-6)
        std::snprintf(text, sizeof text, "%.0f", rate);
    else
        std::snprintf(text, sizeof text, "%.4g", rate);
    return text;
}

}  // namespace

CameraInputOptions CameraInputOptionsFor(const FormatChoice& choice, int width, int height, int fps) {
    CameraInputOptions options;
    if (choice.chosen) {
        if (std::string name = InputFormatName(choice.fourcc); !name.empty())
            options.emplace_back("input_format", std::move(name));
    }
    if (width > 0 && height > 0)
        options.emplace_back("video_size", std::to_string(width) + "x" + std::to_string(height));
    const double rate = choice.chosen ? choice.rate : fps;
    if (rate > 0) options.emplace_back("framerate", RateText(rate));
    return options;
}

}  // namespace devices
