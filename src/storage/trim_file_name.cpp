#include "storage/trim_file_name.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>

#include "storage/capture_fps.h"
#include "storage/capture_names.h"

namespace storage {

std::string TrimFileNameFor(const std::string& playbackFile, int startPixel, int frameCount, int sliderWidth,
                            int fps, const std::function<bool(const std::string&)>& exists) {
    if (sliderWidth <= 0) return {};
    const std::size_t slash = playbackFile.rfind('/');
    if (slash == std::string::npos || playbackFile.size() - slash - 1 != 26) return {};
    const std::optional<CaptureName> name = ParseCaptureName(RelativePathOf(playbackFile));
    if (!name || name->legacy) return {};

    std::tm base{};
    base.tm_year = name->folderYear - 1900;
    base.tm_mon = name->time.month - 1;
    base.tm_mday = name->time.day;
    base.tm_hour = name->time.hour;
    base.tm_min = name->time.minute;
    base.tm_sec = name->time.second;
    base.tm_isdst = -1;  // the system decides on daylight saving for that date
    std::time_t when = std::mktime(&base);
    if (when == static_cast<std::time_t>(-1)) return {};

    // Integer divisions as the slider maps pixels to frames; 64 bits so a long clip on a wide slider
    // cannot overflow.
    const std::int64_t startFrame = std::int64_t{startPixel} * frameCount / sliderWidth;
    const std::int64_t offset = startFrame / CaptureFps(fps);
    if (offset == 0)
        when += 1;
    else if (offset > 0)
        when += static_cast<std::time_t>(offset);

    const std::string folder = playbackFile.substr(0, slash + 1);
    for (;;) {
        std::tm local{};
        localtime_r(&when, &local);
        char file[64];
        std::snprintf(file, sizeof file, "%08d%04d%02d%02d%02d%02d%02d.wmv", name->id, local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        std::string path = folder + file;
        if (!exists || !exists(path)) return path;
        when += 1;
    }
}

}  // namespace storage
