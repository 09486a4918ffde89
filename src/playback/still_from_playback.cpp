#include "playback/still_from_playback.h"

#include <cctype>
#include <optional>

#include "storage/capture_clock.h"
#include "storage/capture_fps.h"
#include "storage/free_capture_name.h"

namespace playback {

namespace {

// The number written in text[pos, pos + len), or -1 when those characters are not all digits.
int Digits(const std::string& text, std::size_t pos, std::size_t len) {
    if (pos + len > text.size()) return -1;
    int value = 0;
    for (std::size_t i = pos; i < pos + len; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string StillNameFromPlayback(const std::string& playbackFile, int position, int fps,
                                  const storage::CaptureExistsFn& exists) {
    const std::size_t slash = playbackFile.rfind('/');
    if (slash == std::string::npos || slash < 4) return {};
    const std::string folder = playbackFile.substr(0, slash + 1);
    const std::string name = playbackFile.substr(slash + 1);
    const int folderYear = Digits(playbackFile, slash - 4, 4);

    // Current names carry an eight-digit ID, legacy names a six-digit one; the time fields follow the
    // four characters of the name's year, which is not used.
    const std::size_t idWidth = name.size() == 26 ? 8 : 6;
    const int id = Digits(name, 0, idWidth);
    const std::size_t t = idWidth + 4;
    const int month = Digits(name, t, 2), day = Digits(name, t + 2, 2), hour = Digits(name, t + 4, 2),
              minute = Digits(name, t + 6, 2), second = Digits(name, t + 8, 2);
    if (folderYear < 0 || id < 0 || Digits(name, idWidth, 4) < 0 || month < 0 || day < 0 || hour < 0 ||
        minute < 0 || second < 0)
        return {};

    const std::optional<std::time_t> start =
        storage::LocalSeconds({folderYear, month, day, hour, minute, second});
    if (!start) return {};
    return storage::FreeCaptureNameAfter(folder, id, *start, position / storage::CaptureFps(fps), ".jpg",
                                         exists);
}

}  // namespace playback
