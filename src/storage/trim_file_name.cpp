/*
 * Names a clip cut from a recording by parsing the recording's own name, turning its time into
 * seconds and moving that on by the marker's offset. A name or slider that cannot serve ends in an
 * empty string before FreeCaptureNameAfter is asked.
 */
#include "storage/trim_file_name.h"

#include <cstdint>
#include <optional>

#include "storage/capture_clock.h"
#include "storage/capture_fps.h"
#include "storage/capture_names.h"
#include "storage/free_capture_name.h"

namespace storage {

std::string TrimFileNameFor(const std::string& playbackFile, int startPixel, int frameCount, int sliderWidth,
                            int fps, const std::function<bool(const std::string&)>& exists) {
    if (sliderWidth <= 0) return {};
    const std::size_t slash = playbackFile.rfind('/');
    if (slash == std::string::npos || playbackFile.size() - slash - 1 != 26) return {};
    const std::optional<CaptureName> name = ParseCaptureName(RelativePathOf(playbackFile));
    if (!name || name->legacy) return {};

    CaptureTime recorded = name->time;
    recorded.year = name->folderYear;
    const std::optional<std::time_t> start = LocalSeconds(recorded);
    if (!start) return {};

    // Integer divisions as the slider maps pixels to frames; 64 bits so a long clip on a wide slider
    // cannot overflow.
    const std::int64_t startFrame = std::int64_t{startPixel} * frameCount / sliderWidth;
    // Pixel 300 on a slider 600 wide over 900 frames is frame 450; if CaptureFps gives 30, that is
    // 15 whole seconds, any remainder dropped.
    const std::int64_t offset = startFrame / CaptureFps(fps);
    return FreeCaptureNameAfter(playbackFile.substr(0, slash + 1), name->id, *start, offset, ".wmv", exists);
}

}  // namespace storage
