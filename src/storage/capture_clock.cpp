/*
 * Converts between clock moments and local calendar fields with localtime_r and mktime; both
 * directions undo the same offsets of the C library's tm.
 */
#include "storage/capture_clock.h"

namespace storage {

CaptureTime LocalCaptureTime(std::chrono::system_clock::time_point t) {
    return LocalCaptureTime(std::chrono::system_clock::to_time_t(t));
}

CaptureTime LocalCaptureTime(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0, so June 2024 arrives as 124 and 5 and leaves as
    // 2024 and 6.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::optional<std::time_t> LocalSeconds(const CaptureTime& t) {
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    local.tm_isdst = -1;  // the system decides on daylight saving for that date
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return seconds;
}

}  // namespace storage
